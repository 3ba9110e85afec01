// The transport against a scripted bridge: the descriptor's time-outs before
// every call, counted and framed reads, the count word's signed low half.
#include "link/transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "core/host.h"
#include "link/frame.h"

namespace veltrin {
namespace {

// A bridge whose reads hand out scripted chunks (one per read call) and
// which records the descriptor's time-outs as each call saw them.
struct ScriptedBridge {
  // Each call keeps the descriptor's time-outs as they were when it was made, which shows the
  // transport set them before calling.
  struct Call {
    char kind;  // 'w' or 'r'
    int32_t count;
    int32_t readTimeoutMs;
    int32_t writeTimeoutMs;
    bool nullData;
    Bytes written;
  };
  struct ReadReply {
    Bytes bytes;
    std::optional<int32_t> countWord;  // overrides the honest count
  };
  std::vector<Call> calls;
  std::deque<ReadReply> reads;
  // Returned by every write, so a test can feed in a library error code.
  uint32_t writeResult = 0;

  // Static because the API takes plain function pointers with no context; the fixture sets it on
  // construction and clears it on destruction.
  static ScriptedBridge* current;

  // Copies the data only when it is non-null, and always reports the full count as written.
  static uint32_t write(BridgeDescriptor* d, const uint8_t* data, int32_t count, int32_t* written) {
    Call call{'w', count, d->readTimeoutMs, d->writeTimeoutMs, data == nullptr, {}};
    if (data) call.written.assign(data, data + count);
    current->calls.push_back(call);
    *written = count;
    return current->writeResult;
  }
  static uint32_t read(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received) {
    current->calls.push_back({'r', count, d->readTimeoutMs, d->writeTimeoutMs, buffer == nullptr, {}});
    // With nothing left in the script, the reply is empty and the read reports 0 bytes.
    ReadReply reply;
    if (!current->reads.empty()) {
      reply = current->reads.front();
      current->reads.pop_front();
    }
    // Like the library: never more than asked for, whatever is waiting.
    const size_t n = std::min(reply.bytes.size(), static_cast<size_t>(count));
    std::copy_n(reply.bytes.begin(), n, buffer);
    *received = reply.countWord.value_or(static_cast<int32_t>(n));
    return 0;
  }
};
ScriptedBridge* ScriptedBridge::current = nullptr;

// The transport never touches the host; any call is a fault.
class UnusedHost : public Host {
 public:
  // Any wait through the host is a test failure, since the transport must wait only through the
  // bridge's own time-outs.
  void pumpWait(int32_t) override { ADD_FAILURE() << "transport waited through the host"; }
  std::string text(ControlId) override { return {}; }
  void setText(ControlId, const std::string&) override {}
  void appendText(ControlId, const std::string&) override {}
  void enable(ControlId, bool) override {}
  void show(ControlId, bool) override {}
  void focus(ControlId) override {}
  void setProgress(int) override {}
  int progress() override { return 0; }
  int baudIndex() override { return 0; }
  std::string windowTitle() override { return {}; }
  int messageBox(const std::string&, const std::string&, unsigned) override { return kIdOk; }
  void beep(uint32_t, uint32_t) override {}
  uint32_t tickCount() override { return 0; }
  void armReplyTimer(uint32_t) override {}
  void stopClock() override {}
  void startClock() override {}
  void setStatusPart(int, const std::string&) override {}
  void bringToFront() override {}
  std::optional<std::string> chooseOpenFile() override { return std::nullopt; }
  Bytes readFileExclusive(const std::string&) override { return {}; }
};

class TransportTest : public ::testing::Test {
 protected:
  TransportTest() {
    ScriptedBridge::current = &bridge;
    api.writeData = &ScriptedBridge::write;
    api.readData = &ScriptedBridge::read;
    // Both time-outs start at 1000, so any value the transport sets is visible.
    state.descriptor = {kBridgeVendorId, kBridgeProductId, 1000, 1000, 0};
  }
  ~TransportTest() override { ScriptedBridge::current = nullptr; }

  ScriptedBridge bridge;
  BridgeApi api;
  ProgramState state;
  UnusedHost host;
  // Declared after state, api and host, so it is built after them and can take references to them.
  Session session{state, api, host};
};

TEST_F(TransportTest, WriteTimeoutIs20MsPerByteAndSetBeforeTheCall) {
  struct Case {
    size_t size;
    int32_t timeoutMs;
  };
  // At 20 ms a byte, the 133-byte data frame gets 2660 ms.
  for (const Case c : {Case{1, 20}, Case{4, 80}, Case{133, 2660}}) {
    bridge.calls.clear();
    EXPECT_EQ(writeBlock(session, Bytes(c.size, 0x7F)), 0u);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0].writeTimeoutMs, c.timeoutMs) << c.size;
    EXPECT_EQ(bridge.calls[0].count, static_cast<int32_t>(c.size));
    EXPECT_EQ(bridge.calls[0].written, Bytes(c.size, 0x7F));
    EXPECT_EQ(state.descriptor.readTimeoutMs, 1000) << "a write leaves the read time-out alone";
  }
}

// An empty block is passed as null data with count 0 and time-out 0.
TEST_F(TransportTest, EmptyWriteSetsTimeoutZeroAndLengthZero) {
  writeBlock(session, {});
  ASSERT_EQ(bridge.calls.size(), 1u);
  EXPECT_EQ(bridge.calls[0].writeTimeoutMs, 0);
  EXPECT_EQ(bridge.calls[0].count, 0);
  EXPECT_TRUE(bridge.calls[0].nullData);
}

// The library's code comes back as is, with no translation.
TEST_F(TransportTest, WriteReturnsTheLibraryResultUnchanged) {
  bridge.writeResult = 0xE000000Au;
  EXPECT_EQ(writeBlock(session, {0x18}), 0xE000000Au);
}

TEST_F(TransportTest, ReadBytesTakesAtMostNWithNTimes20Ms) {
  // Six bytes are waiting but only four are asked for, with a time-out of 4 × 20 = 80 ms.
  bridge.reads.push_back({toBytes("QMRXQM"), std::nullopt});
  EXPECT_EQ(readBytes(session, 4), toBytes("QMRX"));
  ASSERT_EQ(bridge.calls.size(), 1u);
  EXPECT_EQ(bridge.calls[0].readTimeoutMs, 80);
  EXPECT_EQ(bridge.calls[0].count, 4);
}

TEST_F(TransportTest, ReadBytesNeverReturnsMoreThanAskedEvenIfTheCountSaysSo) {
  // The count word claims 6, but the result is still capped at the 4 asked for.
  bridge.reads.push_back({toBytes("QMRX"), 6});
  EXPECT_EQ(readBytes(session, 4), toBytes("QMRX"));
}

TEST_F(TransportTest, ReadBytesReadsTheCountWordsLowHalfAsSigned) {
  struct Case {
    const char* name;
    int32_t countWord;
    Bytes expected;
  };
  // Only the low 16 bits count, read as signed: 0xFFFF is -1, 0x8000 is -32768 and both give
  // nothing, while 0x00010002 gives 2 bytes.
  const Case cases[] = {
      {"nothing arrived", 0, {}},
      {"negative count", -1, {}},
      {"0xFFFF is -1", 0x0000FFFF, {}},
      {"high half ignored", 0x00010002, {'Q', 'M'}},
      {"0x8000 is negative", 0x00008000, {}},
  };
  for (const auto& c : cases) {
    bridge.reads.push_back({toBytes("QMRX"), c.countWord});
    EXPECT_EQ(readBytes(session, 4), c.expected) << c.name;
  }
}

// The header is 3 bytes at 3 × 20 = 60 ms. The body is L = 3 plus 2 checksum bytes, so 5 bytes at
// 100 ms.
TEST_F(TransportTest, ReadFrameReadsHeaderWith60MsThenBodyWithLPlus2Times20) {
  const Bytes frame = {0x01, 0xA5, 0x03, 'a', 'b', 'c', 0x01, 0x26};
  bridge.reads.push_back({Bytes(frame.begin(), frame.begin() + 3), std::nullopt});
  bridge.reads.push_back({Bytes(frame.begin() + 3, frame.end()), std::nullopt});
  EXPECT_EQ(readFrame(session), frame);
  ASSERT_EQ(bridge.calls.size(), 2u);
  EXPECT_EQ(bridge.calls[0].count, 3);
  EXPECT_EQ(bridge.calls[0].readTimeoutMs, 60);
  EXPECT_EQ(bridge.calls[1].count, 5);
  EXPECT_EQ(bridge.calls[1].readTimeoutMs, 100);
}

TEST_F(TransportTest, ReadFrameBodyTimeoutUsesLUnsigned) {
  // L = 0xFF read unsigned asks for 255 + 2 = 257 bytes over 5140 ms.
  bridge.reads.push_back({{0x01, 0xA5, 0xFF}, std::nullopt});
  readFrame(session);
  ASSERT_EQ(bridge.calls.size(), 2u);
  EXPECT_EQ(bridge.calls[1].count, 257);
  EXPECT_EQ(bridge.calls[1].readTimeoutMs, 257 * 20);
}

TEST_F(TransportTest, ReadFrameWithTwoHeaderBytesIsEmptyAndReadsNoBody) {
  // Without the length byte there is no body to ask for, so the result is empty after one call.
  bridge.reads.push_back({{0x01, 0xA5}, std::nullopt});
  EXPECT_TRUE(readFrame(session).empty());
  EXPECT_EQ(bridge.calls.size(), 1u);
}

TEST_F(TransportTest, ReadFrameWithPartialBodyReturnsWhatArrived) {
  // The partial body is returned as it came, and acceptFrame then rejects it.
  bridge.reads.push_back({{0x01, 0xA5, 0x03}, std::nullopt});
  bridge.reads.push_back({{'a', 'b'}, std::nullopt});
  const Bytes got = readFrame(session);
  EXPECT_EQ(got, (Bytes{0x01, 0xA5, 0x03, 'a', 'b'}));
  EXPECT_FALSE(acceptFrame(got).has_value());
}

TEST_F(TransportTest, ReadFrameDoesNotExamineTheHeaderBytes) {
  // A first byte 0x02 is acceptFrame's business, not the read's.
  bridge.reads.push_back({{0x02, 0xA5, 0x00}, std::nullopt});
  bridge.reads.push_back({{0x00, 0x00}, std::nullopt});
  EXPECT_EQ(readFrame(session), (Bytes{0x02, 0xA5, 0x00, 0x00, 0x00}));
}

}  // namespace
}  // namespace veltrin
