// The simulated back end on a real clock: replies, pacing, time-outs, the
// cable, shutdown from another thread, and the dump files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/bridge_codes.h"
#include "sim/machine_setup.h"
#include "bridge/simulated_connection.h"
#include "bridge/simulated_machine.h"
#include "sim/dump_files.h"
#include "sim/usb_adapter.h"

namespace veltrin::bridge {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock, so a change to the wall clock cannot bend the tests'
// timing bounds; the cast truncates, so 99.9 ms reads as 99.
long long millisSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Goes through the same makeMachineConfig the setup test checks, and a refused setting only
// records a failure: the machine is still built from whatever the config holds. The shared pointer
// lets a test keep calling open, receivedLog or finish on the machine while a SimulatedConnection
// uses it.
std::shared_ptr<SimulatedMachine> machineWith(
    const std::vector<std::pair<std::string, std::string>>& settings, std::string dumpPath = {}) {
  sim::MachineConfig config;
  std::string error;
  EXPECT_TRUE(sim::makeMachineConfig(settings, config, error)) << error;
  return std::make_shared<SimulatedMachine>(config, dumpPath);
}

// Writes with a 1000 ms time-out, then reads up to `wanted` bytes. The reply is cut to `received`,
// and a negative count is clamped to 0, so a failed read gives an empty string. With `wanted` 0
// nothing is read.
std::string request(serial::Backend& line, const std::string& bytes, int32_t wanted, int32_t timeoutMs) {
  EXPECT_EQ(line.write(reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int32_t>(bytes.size()), 1000),
            kBridgeOk);
  std::string reply(static_cast<size_t>(wanted), '\0');
  int32_t received = -1;
  EXPECT_EQ(line.read(reinterpret_cast<uint8_t*>(reply.data()), wanted, timeoutMs, received), kBridgeOk);
  reply.resize(static_cast<size_t>(std::max(received, 0)));
  return reply;
}

// Expected identity reply: 01 A5, the length byte, the payload, then the 16-bit byte sum high byte
// first. For "1.0" the sum is 0x31+0x2E+0x30 = 0x8F, so the frame ends 00 8F.
std::string frame(const std::string& payload) {
  unsigned sum = 0;
  for (unsigned char c : payload) sum += c;
  std::string out = "\x01\xA5";
  out += static_cast<char>(payload.size());
  out += payload;
  out += static_cast<char>((sum >> 8) & 0xFF);
  out += static_cast<char>(sum & 0xFF);
  return out;
}

// An empty list gives the defaults; settings apply in order, so a repeated key keeps its last
// value and leaves other keys alone; an unknown key fails, and the error names it.
TEST(MachineSetup, DefaultsAreTheDocumentedIdentityAndSettingsApplyInOrder) {
  sim::MachineConfig config;
  std::string error;
  ASSERT_TRUE(sim::makeMachineConfig({}, config, error));
  EXPECT_EQ(config.programNumber, "VT2000");
  EXPECT_EQ(config.hardwareVersion, "H1.0");
  EXPECT_EQ(config.softwareVersion, "1.0");
  ASSERT_TRUE(sim::makeMachineConfig({{"softwareVersion", "2.0"}, {"softwareVersion", "2.1"}}, config, error));
  EXPECT_EQ(config.softwareVersion, "2.1");
  EXPECT_EQ(config.programNumber, "VT2000");
  EXPECT_FALSE(sim::makeMachineConfig({{"noSuchKey", "1"}}, config, error));
  EXPECT_NE(error.find("noSuchKey"), std::string::npos);
}

TEST(SimulatedLine, AnswersHandshakeAndIdentityWithConfiguredGbkTexts) {
  // "点钞机" in GBK.
  const std::string gbkName = "\xB5\xE3\xB3\xAE\xBB\xFA";
  // The raw GBK bytes go in as the program number and must come back unchanged in the M frame,
  // which is 3 header bytes, 6 payload bytes and 2 checksum bytes.
  auto machine = machineWith({{"programNumber", gbkName}});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  // The 0x7F probe is answered with QMRX, and sending QMRX back is answered with QMRX again.
  EXPECT_EQ(request(line, "\x7F", 4, 80), "QMRX");
  EXPECT_EQ(request(line, "QMRX", 4, 80), "QMRX");
  EXPECT_EQ(request(line, "M", 3 + 6 + 2, 200), frame(gbkName));
  EXPECT_EQ(request(line, "P", 3 + 4 + 2, 200), frame("H1.0"));
  EXPECT_EQ(request(line, "F", 3 + 3 + 2, 200), frame("1.0"));
}

TEST(SimulatedLine, ReadStopsAtTheWantedCountAndTimesOutWithWhatArrived) {
  auto machine = machineWith({});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  // Returns as soon as the four bytes are in, long before the time-out.
  Clock::time_point start = Clock::now();
  EXPECT_EQ(request(line, "\x7F", 4, 5000), "QMRX");
  EXPECT_LT(millisSince(start), 2500);
  // Asking for more than comes gives what came, after the time-out.
  start = Clock::now();
  // Ten are asked for and only four come, so the read waits out its whole 100 ms and then returns
  // the four.
  EXPECT_EQ(request(line, "\x7F", 10, 100), "QMRX");
  EXPECT_GE(millisSince(start), 100);
  // Nothing asked, nothing waited for.
  int32_t received = -1;
  // A null buffer with a zero count is accepted, reports 0 and returns without waiting.
  EXPECT_EQ(line.read(nullptr, 0, 1000, received), kBridgeOk);
  EXPECT_EQ(received, 0);
}

TEST(SimulatedLine, BytesTakeTheirWireTimeAtTheChosenBaudRate) {
  auto machine = machineWith({});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  // A slow rate stretches wire time enough for the elapsed-time bound to measure it.
  ASSERT_EQ(line.setBaudRate(4800), kBridgeOk);
  // One byte out and four back: 50 bits each at 4800 bit/s is over 10 ms.
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(request(line, "\x7F", 4, 500), "QMRX");
  EXPECT_GE(millisSince(start), 10);
}

// The adapter takes a write at once and sends it at the line's pace; a
// write of no bytes waits until everything has left.
TEST(SimulatedLine, AWriteReturnsBeforeItsBytesAreOnTheLineAndADrainWaitsForThem) {
  auto machine = machineWith({});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  ASSERT_EQ(line.setBaudRate(4800), kBridgeOk);  // about 2 ms a byte: 100 bytes take 208 ms
  const std::vector<uint8_t> block(100, 0x55);
  Clock::time_point start = Clock::now();
  // A 20 ms time-out is enough here because the write only queues the bytes.
  EXPECT_EQ(line.write(block.data(), 100, 20), kBridgeOk);
  EXPECT_LT(millisSince(start), 100);
  // Fewer than 100 bytes logged shows the machine has not yet received them all.
  EXPECT_LT(machine->receivedLog().size(), 100u);
  // A null, zero-length write is the drain; returning only at 200 ms or more after the start shows
  // it waited for the queue to empty.
  EXPECT_EQ(line.write(nullptr, 0, 0), kBridgeOk);
  EXPECT_GE(millisSince(start), 200);
  EXPECT_EQ(machine->receivedLog().size(), 100u);
}

// A write that finds the adapter's buffer full waits for room, and fails
// when its time-out passes first.
TEST(SimulatedLine, AWriteThatFindsNoRoomWithinItsTimeOutFails) {
  auto machine = machineWith({});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  ASSERT_EQ(line.setBaudRate(115200), kBridgeOk);
  // A block exactly the adapter's buffer size fills it, so the next byte has to wait for room.
  const std::vector<uint8_t> full(sim::kAdapterSendBufferBytes, 0x55);
  ASSERT_EQ(line.write(full.data(), static_cast<int32_t>(full.size()), 1000), kBridgeOk);
  const uint8_t probe = 0x7F;
  EXPECT_EQ(line.write(&probe, 1, 20), kBridgeWriteTimedOut) << "the buffer takes 355 ms to empty";
  // With 1000 ms the same byte gets room once the buffer empties, and the write succeeds.
  EXPECT_EQ(line.write(&probe, 1, 1000), kBridgeOk);
}

TEST(SimulatedLine, ClearDropsRepliesAlreadyOnTheWire) {
  auto machine = machineWith({});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  const uint8_t probe = 0x7F;
  ASSERT_EQ(line.write(&probe, 1, 100), kBridgeOk);
  // The 20 ms pause lets the reply reach the wire before the clear, so the clear has something to
  // drop.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(line.clear(), kBridgeOk);
  uint8_t buffer[4] = {};
  int32_t received = -1;
  // The return code is not checked; only the zero byte count matters.
  line.read(buffer, 4, 50, received);
  EXPECT_EQ(received, 0);
}

TEST(SimulatedLine, CableFaultsRefuseTheOpenAndFailWrites) {
  auto late = machineWith({{"plugInAtMs", "150"}});
  EXPECT_EQ(late->open(), kBridgeNoDevice);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // After the 200 ms sleep, past the 150 ms setting, the same open succeeds.
  EXPECT_EQ(late->open(), kBridgeOk);

  auto pulled = machineWith({{"unplugOn", "M"}, {"unplugAt", "1"}});
  ASSERT_EQ(pulled->open(), kBridgeOk);
  SimulatedConnection line(pulled);
  // The handshake before any M byte still works on this machine.
  EXPECT_EQ(request(line, "\x7F", 4, 80), "QMRX");
  const uint8_t m = 'M';
  EXPECT_EQ(line.write(&m, 1, 100), kBridgeOk);  // queued: its arrival pulls the cable
  // The drain reports the pulled cable; every later write fails, and reopening finds no device.
  EXPECT_EQ(line.write(nullptr, 0, 0), kBridgeIoFailed);
  EXPECT_EQ(line.write(&m, 1, 100), kBridgeIoFailed);
  EXPECT_EQ(pulled->open(), kBridgeNoDevice);
}

// Bytes cut by the cable fail the drain: the end marker is the last thing
// the program can know went out, and a cut one reported as gone would let
// an unfinished upgrade pass for a finished one.
TEST(SimulatedLine, ADrainOverBytesCutByThePulledCableFails) {
  auto machine = machineWith({{"unplugOn", "byte"}, {"unplugAt", "3"}});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  const uint8_t marker[4] = {0x04, 0x00, 0x00, 0x00};
  // The write is accepted because it only queues; the cut shows up at the drain.
  EXPECT_EQ(line.write(marker, 4, 1000), kBridgeOk);
  EXPECT_EQ(line.write(nullptr, 0, 0), kBridgeIoFailed);
  EXPECT_EQ(machine->receivedLog().size(), 2u);  // the third byte went with the cable
}

TEST(SimulatedLine, ShutdownEndsAReadInProgressAndEveryLaterCall) {
  // A silent machine never replies, so the reader is left waiting until shutdown ends its read.
  auto machine = machineWith({{"silent", "1"}});
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  std::atomic<int32_t> received{-1};
  std::atomic<long long> readMillis{0};
  std::thread reader([&] {
    uint8_t buffer[8];
    int32_t got = -1;
    const Clock::time_point start = Clock::now();
    line.read(buffer, 8, 5000, got);
    readMillis = millisSince(start);
    received = got;
  });
  // The 50 ms pause lets the read start before shutdown is called.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  line.shutdown();
  reader.join();
  EXPECT_EQ(received, 0);
  EXPECT_LT(readMillis, 2500);  // not the 5 s time-out

  // After shutdown every call fails with kBridgeNotConnected at once, well inside their 3000 ms
  // time-outs, and a read still sets its count to 0.
  const Clock::time_point start = Clock::now();
  const uint8_t probe = 0x7F;
  EXPECT_EQ(line.write(&probe, 1, 3000), kBridgeNotConnected);
  uint8_t buffer[4];
  int32_t got = -1;
  EXPECT_EQ(line.read(buffer, 4, 3000, got), kBridgeNotConnected);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(line.clear(), kBridgeNotConnected);
  EXPECT_EQ(line.setBaudRate(9600), kBridgeNotConnected);
  EXPECT_LT(millisSince(start), 1000);
}

TEST(SimulatedLine, ManyThreadsAtOnceNeitherCrashNorHang) {
  auto machine = machineWith({});
  ASSERT_EQ(machine->open(), kBridgeOk);
  auto line = std::make_shared<SimulatedConnection>(machine);
  // Holding the threads until `go` makes their calls overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 50; ++i) {
        const uint8_t probe = 0x7F;
        line->write(&probe, 1, 20);
        uint8_t buffer[4];
        int32_t got = -1;
        line->read(buffer, 4, 20, got);
        EXPECT_GE(got, 0);
        EXPECT_LE(got, 4);
        // Thread 0 shuts the line down halfway, so the remaining calls in all threads meet a
        // closed line. Thread 1 clears it now and then. Only the count range and finishing in time
        // are checked.
        if (t == 0 && i == 25) line->shutdown();
        if (t == 1 && i % 10 == 0) line->clear();
      }
    });
  }
  const Clock::time_point start = Clock::now();
  go = true;
  for (auto& thread : threads) thread.join();
  // 200 calls of at most 20 ms each per thread.
  EXPECT_LT(millisSince(start), 10000);
}

TEST(SimulatedLine, FinishWritesTheReceivedBytesAsHex) {
  const std::string dump = ::testing::TempDir() + "sim_dump_test.bin";
  // Removing the old log first keeps a stale file from passing the test.
  std::remove((dump + ".log").c_str());
  auto machine = machineWith({}, dump);
  ASSERT_EQ(machine->open(), kBridgeOk);
  SimulatedConnection line(machine);
  EXPECT_EQ(request(line, "\x7F", 4, 80), "QMRX");
  // `wanted` 0 sends 0x18 and reads nothing back.
  EXPECT_EQ(request(line, std::string("\x18", 1), 0, 0), "");
  machine->finish();
  std::ifstream file(dump + ".log");
  std::stringstream text;
  text << file.rdbuf();
  // The log holds only the bytes the machine received, not its QMRX replies, as uppercase hex
  // separated by spaces.
  EXPECT_EQ(text.str(), "7F 18\n");
}

TEST(HexLines, BreaksAfterSixteenBytes) {
  // Seventeen bytes put sixteen on the first line and the seventeenth on its own; an empty input
  // gives an empty string with no newline.
  Bytes bytes(17, 0xAB);
  bytes[16] = 0x01;
  EXPECT_EQ(sim::hexLines(bytes),
            "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB\n"
            "01\n");
  EXPECT_EQ(sim::hexLines({}), "");
}

}  // namespace
}  // namespace veltrin::bridge
