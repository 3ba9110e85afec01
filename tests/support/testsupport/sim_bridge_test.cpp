// The simulated bridge: open, queued writes, waiting reads, the cable, the record.
#include <gtest/gtest.h>

#include "link/transport.h"
#include "testsupport/sim_rig.h"

namespace veltrin::testsupport {
namespace {

using Fn = BridgeCall::Fn;

// The write of 0x7F returns at virtual time 0; the read ends the moment the fourth answer byte
// arrives, after the wire time of one byte out and four back, not at its time-out.
TEST(SimBridge, ReadReturnsAsSoonAsTheCountHasArrived) {
  SimRig rig;
  ASSERT_EQ(rig.session.bridge.connectBridge(&rig.state.descriptor, 1), kBridgeOk);
  ASSERT_EQ(writeBlock(rig.session, {0x7F}), kBridgeOk);
  EXPECT_EQ(rig.clock.nowUs(), 0u) << "a write returns before its bytes are on the line";
  EXPECT_EQ(readBytes(rig.session, 4), toBytes("QMRX"));
  EXPECT_EQ(rig.clock.nowUs(), rig.machine.wireTimeUs(1) + rig.machine.wireTimeUs(4));
}

// Six bytes are asked for and only four come, so the read gives those four after its full 120 ms;
// the recorded call shows the 120 ms the descriptor held then.
TEST(SimBridge, ReadWaitsOutItsTimeoutWhenTooFewBytesCome) {
  SimRig rig;
  rig.session.bridge.connectBridge(&rig.state.descriptor, 1);
  writeBlock(rig.session, {0x7F});
  const uint64_t start = rig.clock.nowUs();
  EXPECT_EQ(readBytes(rig.session, 6), toBytes("QMRX"));
  EXPECT_EQ(rig.clock.nowUs(), start + 120'000);
  const auto reads = rig.bridge.callsOf(Fn::Read);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].readTimeoutMs, 120);
}

TEST(SimBridge, ClearDiscardsArrivedBytesOnly) {
  SimRig rig;
  rig.session.bridge.connectBridge(&rig.state.descriptor, 1);
  writeBlock(rig.session, {0x7F});
  // The wire time of three bytes lets the probe go out and "QM" arrive; clearing drops just those
  // two, leaving "RX" to be read.
  rig.clock.advanceBy(rig.machine.wireTimeUs(1 + 2));  // the probe, then "QM"
  rig.session.bridge.clearDevBuffer(&rig.state.descriptor);
  EXPECT_EQ(readBytes(rig.session, 4), toBytes("RX"));
}

TEST(SimBridge, SetModeSetsTheMachinesBaudRate) {
  SimRig rig;
  rig.session.bridge.connectBridge(&rig.state.descriptor, 1);
  // Byte 1 is the baud index: 1 maps to 9600 in kModeBaudRates.
  const uint8_t mode[4] = {0x01, 0x01, 0x00, 0x01};
  rig.session.bridge.setMode(&rig.state.descriptor, mode, 4);
  EXPECT_EQ(rig.machine.baudRate(), 9600u);
  EXPECT_EQ(rig.bridge.callsOf(Fn::SetMode)[0].data, (Bytes{1, 1, 0, 1}));
}

// Writes fail before an open; the queued "M" write succeeds, but its arrival pulls the cable, so
// the drain fails, later writes fail and the frame read is empty; connect reports no device until
// the one-second replug time has passed.
TEST(SimBridge, WritesFailAndReadsAreEmptyWhenClosedOrPulled) {
  SimRig rig(machineWith({{"unplugOn", "M"}, {"replugAfterMs", "1000"}}));
  EXPECT_NE(writeBlock(rig.session, {0x7F}), kBridgeOk) << "before any open";
  ASSERT_EQ(rig.session.bridge.connectBridge(&rig.state.descriptor, 1), kBridgeOk);
  EXPECT_EQ(writeBlock(rig.session, toBytes("M")), kBridgeOk) << "queued; its arrival pulls the cable";
  EXPECT_NE(drainOutput(rig.session), kBridgeOk);
  EXPECT_NE(writeBlock(rig.session, toBytes("M")), kBridgeOk);
  EXPECT_TRUE(readFrame(rig.session).empty());
  EXPECT_EQ(rig.session.bridge.connectBridge(&rig.state.descriptor, 1), kBridgeNoDevice);
  rig.clock.advanceBy(1'000'000);
  EXPECT_EQ(rig.session.bridge.connectBridge(&rig.state.descriptor, 1), kBridgeOk);
  EXPECT_EQ(writeBlock(rig.session, {0x7F}), kBridgeOk);
  // After a disconnect, reads return empty at once without moving the clock, and writes fail.
  rig.session.bridge.disconnectBridge(&rig.state.descriptor);
  const uint64_t before = rig.clock.nowUs();
  EXPECT_TRUE(readBytes(rig.session, 4).empty()) << "bytes were waiting, but the bridge is closed";
  EXPECT_EQ(rig.clock.nowUs(), before) << "a closed bridge does not block";
  EXPECT_NE(writeBlock(rig.session, {0x18}), kBridgeOk);
}

TEST(SimBridge, ACablePulledUnderQueuedBytesFailsTheDrain) {
  // The end marker's third byte is the 7th byte since power-on: the cable
  // goes with it, so the machine never sees the whole marker. Its write had
  // returned already; the drain is what tells.
  SimRig rig(machineWith({{"unplugOn", "byte"}, {"unplugAt", "7"}}));
  ASSERT_EQ(rig.session.bridge.connectBridge(&rig.state.descriptor, 1), kBridgeOk);
  EXPECT_EQ(writeBlock(rig.session, toBytes("QMRX")), kBridgeOk);
  EXPECT_EQ(writeBlock(rig.session, {0x04, 0x00, 0x00, 0x00}), kBridgeOk);
  EXPECT_NE(drainOutput(rig.session), kBridgeOk);
  // The drain returns at the wire time of all eight queued bytes, though the cable went with the
  // seventh.
  EXPECT_EQ(rig.clock.nowUs(), rig.machine.wireTimeUs(8)) << "the drain waits for the queue";
  // The machine logged only the first six bytes; the seventh and eighth are lost with the cable.
  EXPECT_EQ(rig.machine.receivedLog(), (Bytes{'Q', 'M', 'R', 'X', 0x04, 0x00}));
}

// Each call keeps the time-outs the descriptor held at that moment: 1000 ms read at the connect,
// 80 ms write for the write, then 60 ms read for the frame read.
TEST(SimBridge, RecordsTheDescriptorTimeoutsEachCallSaw) {
  SimRig rig;
  rig.session.bridge.connectBridge(&rig.state.descriptor, 1);
  writeBlock(rig.session, toBytes("QMRX"));
  readFrame(rig.session);
  const auto& calls = rig.bridge.calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].fn, Fn::Connect);
  EXPECT_EQ(calls[0].count, 1);
  EXPECT_EQ(calls[0].readTimeoutMs, 1000);
  EXPECT_EQ(calls[1].fn, Fn::Write);
  EXPECT_EQ(calls[1].writeTimeoutMs, 80);
  EXPECT_EQ(calls[2].fn, Fn::Read);
  EXPECT_EQ(calls[2].readTimeoutMs, 60);
}

}  // namespace
}  // namespace veltrin::testsupport
