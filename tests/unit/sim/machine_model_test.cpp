// The machine's command side: handshake, identity replies, pacing, faults
// and the cable.
#include <gtest/gtest.h>

#include "core/bridge_api.h"
#include "sim/machine_model.h"
#include "wire.h"

namespace veltrin::sim {
namespace {

using testing::identityFrame;
using testing::sampleMachine;
using testing::Wire;

// Both handshake steps get the same four-letter reply: the lone probe byte 0x7F, and the code
// itself sent back to the machine.
TEST(MachineHandshake, AnswersProbeAndCodeWithTheCompanyCode) {
  MachineModel m(sampleMachine());
  Wire w{m};
  w.send({0x7F});
  EXPECT_EQ(w.collect(), toBytes("QMRX"));
  w.send(toBytes("QMRX"));
  EXPECT_EQ(w.collect(), toBytes("QMRX"));
  // The code's letter M on its own is an identity request, not part of a code.
  w.send(toBytes("M"));
  EXPECT_EQ(w.collect(), identityFrame("点钞机QX8"));
}

// The model keeps a partial code between writes, so "QM" alone draws no reply and the answer comes
// only once "RX" completes it.
TEST(MachineHandshake, CodeSplitAcrossWritesIsStillTheCode) {
  MachineModel m(sampleMachine());
  Wire w{m};
  w.send(toBytes("QM"));
  EXPECT_TRUE(w.collect().empty());
  w.send(toBytes("RX"));
  EXPECT_EQ(w.collect(), toBytes("QMRX"));
}

// Each request is a single letter, and the reply is a frame checked against identityFrame: 0x01,
// 0xA5, the length, the text, then the 16-bit byte sum high byte first.
TEST(MachineIdentity, AnswersEachRequestWithItsGbkTextFramed) {
  MachineModel m(sampleMachine());
  Wire w{m};
  const struct {
    char request;
    std::string text;
  } cases[] = {{'M', "点钞机QX8"}, {'P', "HW2.0"}, {'F', "1.05"}};
  for (const auto& c : cases) {
    w.send({static_cast<uint8_t>(c.request)});
    EXPECT_EQ(w.collect(), identityFrame(c.text)) << c.request;
  }
}

// The reply starts on the wire the moment the request is received, with no processing gap.
TEST(MachinePacing, BytesCompleteAtTenBitsEachAfterTheRequest) {
  MachineModel m(sampleMachine());
  m.setBaudRate(9600);
  // At 9600 baud, 10 bits take 1041.67 µs, so each byte takes 1042 µs.
  EXPECT_EQ(m.wireTimeUs(1), 1042u);  // 10 bits at 9600, rounded up
  m.receive({0x7F}, 5000);
  // One microsecond before 6042 µs the first byte is not complete, so transmit hands out nothing
  // even with room for 4.
  EXPECT_TRUE(m.transmit(4, 5000 + 1041).empty());
  EXPECT_EQ(m.nextByteTimeUs(), 5000u + 1042);
  // At 7084 µs two bytes are complete. Transmit returns only completed bytes, never ones still on
  // the wire.
  EXPECT_EQ(m.transmit(4, 5000 + 2 * 1042), toBytes("QM"));
  EXPECT_EQ(m.transmit(4, 5000 + 4 * 1042), toBytes("RX"));
  // Once all four bytes are taken, nothing is queued.
  EXPECT_FALSE(m.nextByteTimeUs().has_value());
}

TEST(MachinePacing, RepliesQueueBehindEachOther) {
  MachineModel m(sampleMachine());
  // Two probes at time 0 queue two 4-byte answers back to back, eight bytes in all.
  m.receive({0x7F, 0x7F}, 0);
  const uint64_t t = m.wireTimeUs(8);
  // One microsecond before the eighth byte completes, only seven bytes are out: "QMRX" plus "QMR".
  EXPECT_EQ(m.transmit(8, t - 1), toBytes("QMRXQMR"));
  EXPECT_EQ(m.transmit(8, t), toBytes("X"));
}

// A machine under load answers 'M' late; the answer to the 'P' sent right
// after it still comes second, as from a machine that takes one request at a time.
TEST(MachinePacing, IdentityReplyDelayHoldsThatReplyAndWhatFollowsIt) {
  MachineConfig config = sampleMachine();
  // Slot 0 of the delay array is the one that delays the 'M' reply here. The 'P' reply carries no
  // delay of its own but still waits behind it.
  config.identityReplyDelayUs[0] = 100000;
  MachineModel m(config);
  m.receive(toBytes("M"), 0);
  m.receive(toBytes("P"), 10);
  const Bytes first = identityFrame("点钞机QX8");
  const Bytes second = identityFrame("HW2.0");
  // The first byte completes one byte time after the 100 ms delay ends, not one byte time after
  // the request.
  EXPECT_EQ(m.nextByteTimeUs(), 100000u + m.wireTimeUs(1));
  EXPECT_TRUE(m.transmit(64, 99999).empty());
  const uint64_t allSent = 100000 + m.wireTimeUs(first.size() + second.size());
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(m.transmit(64, allSent), both);
}

TEST(MachinePacing, DiscardArrivedKeepsBytesStillOnTheWire) {
  MachineModel m(sampleMachine());
  m.receive({0x7F}, 0);
  // At two byte times "QM" has completed and is dropped. "RX" is still on the wire and survives.
  m.discardArrived(m.wireTimeUs(2));
  EXPECT_EQ(m.transmit(4, m.wireTimeUs(4)), toBytes("RX"));
}

// One fault setting, with the bytes expected for the probe and for the code. An empty answer means
// silence.
struct HandshakeFaultCase {
  const char* name;
  HandshakeFault fault;
  HandshakeTarget on;
  Bytes probeAnswer;
  Bytes codeAnswer;
};

// The target picks which of the two answers the fault spoils. The other answer stays correct.
TEST(MachineFaults, HandshakeFaultsSpoilTheChosenAnswers) {
  const HandshakeFaultCase cases[] = {
      {"silent on both", HandshakeFault::Silent, HandshakeTarget::Both, {}, {}},
      {"wrong code on both", HandshakeFault::WrongCode, HandshakeTarget::Both, toBytes("QMRY"), toBytes("QMRY")},
      {"lower case on probe", HandshakeFault::LowerCaseCode, HandshakeTarget::Probe, toBytes("qmrx"),
       toBytes("QMRX")},
      {"silent on code", HandshakeFault::Silent, HandshakeTarget::Code, toBytes("QMRX"), {}},
  };
  for (const auto& c : cases) {
    MachineConfig config = sampleMachine();
    config.faults.handshake = c.fault;
    config.faults.handshakeOn = c.on;
    MachineModel m(config);
    Wire w{m};
    w.send({0x7F});
    EXPECT_EQ(w.collect(), c.probeAnswer) << c.name;
    w.send(toBytes("QMRX"));
    EXPECT_EQ(w.collect(), c.codeAnswer) << c.name;
  }
}

TEST(MachineFaults, HandshakeFaultLastsItsAttempts) {
  MachineConfig config = sampleMachine();
  config.faults.handshake = HandshakeFault::Silent;
  config.faults.handshakeOn = HandshakeTarget::Code;
  // The fault covers two code answers. The probe is not a target here, so it does not use up an
  // attempt.
  config.faults.handshakeAttempts = 2;
  MachineModel m(config);
  Wire w{m};
  w.send({0x7F});
  EXPECT_EQ(w.collect(), toBytes("QMRX")) << "the probe is not counted";
  for (int i = 0; i < 2; ++i) {
    w.send(toBytes("QMRX"));
    EXPECT_TRUE(w.collect().empty()) << i;
  }
  w.send(toBytes("QMRX"));
  EXPECT_EQ(w.collect(), toBytes("QMRX"));
}

TEST(MachineFaults, IdentityFaultsSpoilTheFrameTheWayTheyAreNamed) {
  const std::string text = "HW2.0";
  const Bytes good = identityFrame(text);
  const size_t n = good.size();
  Bytes swapped = good;
  // Swapping the last two bytes puts the checksum low byte first.
  std::swap(swapped[n - 2], swapped[n - 1]);
  Bytes first02 = good;
  first02[0] = 0x02;
  const struct {
    const char* name;
    IdentityFault fault;
    Bytes expected;
  } cases[] = {
      {"silent", IdentityFault::Silent, {}},
      {"low-high checksum", IdentityFault::LowHighChecksum, swapped},
      {"first byte 02", IdentityFault::FirstByte02, first02},
      {"zero in payload", IdentityFault::ZeroInPayload, identityFrame(text + std::string(1, '\0') + "TAIL")},
  };
  for (const auto& c : cases) {
    MachineConfig config = sampleMachine();
    config.faults.identity = c.fault;
    // The fault applies only to 'P' requests, which is why 'M' is still answered correctly.
    config.faults.identityOn = 'P';
    MachineModel m(config);
    Wire w{m};
    w.send(toBytes("M"));
    EXPECT_EQ(w.collect(), identityFrame("点钞机QX8")) << c.name << ": M is not targeted";
    w.send(toBytes("P"));
    EXPECT_EQ(w.collect(), c.expected) << c.name;
  }
}

TEST(MachineFaults, GarbledChecksumKeepsLayoutButBreaksTheSum) {
  MachineConfig config = sampleMachine();
  config.faults.identity = IdentityFault::GarbledChecksum;
  config.faults.identityAttempts = 1;
  MachineModel m(config);
  Wire w{m};
  w.send(toBytes("F"));
  const Bytes bad = w.collect();
  const Bytes good = identityFrame("1.05");
  ASSERT_EQ(bad.size(), good.size());
  // Everything except the two checksum bytes matches the correct frame.
  EXPECT_TRUE(std::equal(good.begin(), good.end() - 2, bad.begin()));
  EXPECT_NE(bad, good);
  w.send(toBytes("F"));
  EXPECT_EQ(w.collect(), good) << "the fault lasted one attempt";
}

TEST(MachineFaults, SilentMachineAnswersNothingAndHearsNothing) {
  MachineConfig config = sampleMachine();
  config.faults.silent = true;
  MachineModel m(config);
  Wire w{m};
  // Even 0x5E, which starts the loader in the adapter tests, has no effect on a silent machine.
  w.send({0x7F, 'M', 0x5E});
  EXPECT_TRUE(w.collect().empty());
  EXPECT_FALSE(m.inLoader());
}

TEST(MachineCable, UnplugOnTheNthRequestThenReplugStartsOver) {
  MachineConfig config = sampleMachine();
  config.faults.unplugOn = UnplugStep::HardwareRequest;
  // The count covers hardware requests only. The first 'P' is answered and the second pulls the
  // cable.
  config.faults.unplugAt = 2;
  config.faults.replugAfterMs = 500;
  MachineModel m(config);
  Wire w{m};
  w.send(toBytes("P"));
  EXPECT_EQ(w.collect(), identityFrame("HW2.0"));
  w.send(toBytes("P"));
  const uint64_t pulledAt = w.nowUs;
  EXPECT_TRUE(w.collect().empty());
  EXPECT_FALSE(m.plugged(pulledAt));
  // The replug delay is 500 ms, that is 500000 µs, so at 499999 µs after the pull there is still
  // no device.
  EXPECT_EQ(m.openBridge(pulledAt + 499999), kBridgeNoDevice);
  w.send({0x7F});  // lost while pulled
  EXPECT_TRUE(w.collect().empty());
  EXPECT_TRUE(m.plugged(pulledAt + 500000));
  EXPECT_EQ(m.openBridge(pulledAt + 500000), kBridgeOk);
  // The Wire clock is behind the replug moment, so it is moved forward to it. Otherwise the next
  // request would still fall in the unplugged window.
  w.nowUs = pulledAt + 500000;
  w.send(toBytes("P"));
  EXPECT_EQ(w.collect(), identityFrame("HW2.0")) << "only the second request pulls the cable";
}

TEST(MachineCable, PlugInLaterAndOpenFailuresForSomeAttempts) {
  MachineConfig config = sampleMachine();
  config.faults.plugInAtMs = 300;
  config.faults.openFailureCode = kBridgeDeviceInUse;
  config.faults.openFailures = 2;
  MachineModel m(config);
  // Before plugInAtMs, that is 300000 µs, opening reports no device. These failures do not count
  // toward openFailures.
  EXPECT_EQ(m.openBridge(0), kBridgeNoDevice);
  EXPECT_EQ(m.openBridge(299999), kBridgeNoDevice);
  // Once plugged in, the first two opens fail with the configured code, and the third succeeds.
  EXPECT_EQ(m.openBridge(300000), kBridgeDeviceInUse);
  EXPECT_EQ(m.openBridge(300001), kBridgeDeviceInUse);
  EXPECT_EQ(m.openBridge(300002), kBridgeOk);
}

}  // namespace
}  // namespace veltrin::sim
