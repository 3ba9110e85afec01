// connectAndIdentify against the simulated machine: the healthy path, what
// goes on the wire, the texts and the state it leaves.
#include <gtest/gtest.h>

#include "link/connect.h"
#include "link/frame.h"
#include "link_rig.h"

namespace veltrin {
namespace {

using namespace linktest;
using Fn = BridgeCall::Fn;
namespace texts = link_texts;

// The field starts as "old", so the exact match below shows that connectAndIdentify replaces its
// text rather than appending to it.
TEST(ConnectProtocol, HealthyMachineFillsTheFieldsAndBeeps) {
  SimRig rig;
  rig.host.setText(kMachineProgramNumber, "old");
  ASSERT_TRUE(connectAndIdentify(rig.session));

  EXPECT_EQ(rig.host.textOf(kMachineProgramNumber), "JQ-2020A");
  EXPECT_EQ(rig.host.textOf(kMachineHardwareVersion), "主板V2.0");
  EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), "1.05");
  EXPECT_EQ(rig.host.panelText(),
            std::string(texts::kConnecting) + texts::kReadingIdentity + texts::kIdentityRead);
  // Only the connecting line replaces the panel's content. The two identity lines are appended
  // after it, which is why panelText is the three texts joined with no separator.
  ASSERT_EQ(rig.host.panelReplacements(), std::vector<std::string>{texts::kConnecting});
  EXPECT_TRUE(rig.host.boxes().empty());
  ASSERT_EQ(rig.host.beeps().size(), 1u);
  EXPECT_EQ(rig.host.beeps()[0].frequencyHz, 500u);
  EXPECT_EQ(rig.host.beeps()[0].durationMs, 500u);
  // The last recorded pump wait is 1, so that pause comes just before the single 500 Hz, 500 ms
  // beep.
  EXPECT_EQ(rig.host.pumpWaits().back(), 1) << "a 1 us wait right before the beep";

  // After a success the baud list and the open-file button stay disabled and running stays 1. The
  // model-check tests show these being restored when the whole command runs.
  EXPECT_FALSE(rig.host.isEnabled(kBaudRateList));
  EXPECT_FALSE(rig.host.isEnabled(kOpenFileButton));
  EXPECT_EQ(rig.state.running, 1);
  EXPECT_TRUE(rig.bridge.isOpen()) << "closing is the caller's work";
}

TEST(ConnectProtocol, WireSequenceAndTimeouts) {
  SimRig rig;
  ASSERT_TRUE(connectAndIdentify(rig.session));

  // Five blocks go out in order: the single probe byte, the four-byte company text, then one
  // letter for each identity field.
  EXPECT_EQ(rig.bridge.writes(), (std::vector<Bytes>{{0x7F}, toBytes("QMRX"), toBytes("M"), toBytes("P"), toBytes("F")}));
  const auto connects = rig.bridge.callsOf(Fn::Connect);
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(connects[0].count, 1) << "device number";
  const auto modes = rig.bridge.callsOf(Fn::SetMode);
  ASSERT_EQ(modes.size(), 1u);
  // The mode block is four bytes, with the baud selection in the second byte. The next test varies
  // that byte.
  EXPECT_EQ(modes[0].data, (Bytes{0x01, 0x03, 0x00, 0x01}));
  EXPECT_EQ(modes[0].count, 4);

  // Order of calls: connect, clear, mode, clear before the probe, then per
  // identity request write, header read, body read, clear.
  std::vector<Fn> order;
  for (const auto& c : rig.bridge.calls()) order.push_back(c.fn);
  // The probe and the company text get one read each. Each identity request is read twice, a
  // header and then a body, and the buffer is cleared after each reply so that leftovers cannot
  // shift the next one.
  const std::vector<Fn> expected = {Fn::Connect, Fn::ClearBuffer, Fn::SetMode, Fn::ClearBuffer, Fn::Write, Fn::Read, Fn::Write,
                                    Fn::Read,    Fn::Write,       Fn::Read,    Fn::Read,  Fn::ClearBuffer,
                                    Fn::Write,   Fn::Read,        Fn::Read,    Fn::ClearBuffer,
                                    Fn::Write,   Fn::Read,        Fn::Read,    Fn::ClearBuffer};
  EXPECT_EQ(order, expected);

  // Time-outs as each call saw them.
  const auto writes = rig.bridge.callsOf(Fn::Write);
  // Only the probe write uses 20 ms; from the company text on, writes wait 80 ms.
  EXPECT_EQ(writes[0].writeTimeoutMs, 20);
  EXPECT_EQ(writes[1].writeTimeoutMs, 80);
  const auto reads = rig.bridge.callsOf(Fn::Read);
  EXPECT_EQ(reads[0].readTimeoutMs, 80);
  EXPECT_EQ(reads[1].readTimeoutMs, 80);
  // reads[2] is the header of the first identity reply and gets a fixed 60 ms. Each body then gets
  // (L + 2) x 20 ms for an L-byte payload, so 8 bytes give 200 ms.
  EXPECT_EQ(reads[2].readTimeoutMs, 60);
  EXPECT_EQ(reads[3].readTimeoutMs, (8 + 2) * 20) << "\"JQ-2020A\" is 8 bytes";
  EXPECT_EQ(reads[5].readTimeoutMs, (8 + 2) * 20) << "\"主板V2.0\" is 8 GBK bytes";
}

TEST(ConnectProtocol, ModeBlockCarriesTheLowByteOfTheSelection) {
  const struct {
    int index;
    uint8_t sent;
    uint32_t machineBaud;
  } cases[] = {{0, 0x00, 4800}, {7, 0x07, 115200}, {-1, 0xFF, 38400}};
  for (const auto& c : cases) {
    SimRig rig;
    rig.host.setBaudIndex(c.index);
    EXPECT_TRUE(connectAndIdentify(rig.session)) << c.index;
    const auto modes = rig.bridge.callsOf(Fn::SetMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].data, (Bytes{0x01, c.sent, 0x00, 0x01})) << c.index;
    EXPECT_EQ(rig.machine.baudRate(), c.machineBaud) << c.index;
  }
}

TEST(ConnectProtocol, EmptyReplyGivesAnEmptyField) {
  // The software-version reply is configured empty, and the field is preset to "stale" so the
  // check shows the field is cleared, not left as it was.
  SimRig rig(testsupport::machineWith("softwareVersion", ""));
  rig.host.setText(kMachineSoftwareVersion, "stale");
  ASSERT_TRUE(connectAndIdentify(rig.session));
  EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), "");
  const Bytes& sent = rig.machine.sentLog();
  const Bytes emptyFrame = {0x01, 0xA5, 0x00, 0x00, 0x00};
  // This exact five-byte frame must appear in what the machine sent, so the empty field comes from
  // an empty reply that was read, not from a request left out.
  EXPECT_NE(std::search(sent.begin(), sent.end(), emptyFrame.begin(), emptyFrame.end()), sent.end());
}

TEST(ConnectProtocol, PayloadIsShownUpToItsZeroByte) {
  // The machine puts a zero byte inside the program-number payload. The field shows only the bytes
  // before it, and the next reply still reads correctly.
  SimRig rig(testsupport::machineWith({{"identityFault", "zeroInPayload"}, {"identityFaultOn", "M"}}));
  ASSERT_TRUE(connectAndIdentify(rig.session));
  EXPECT_EQ(rig.host.textOf(kMachineProgramNumber), "JQ-2020A");
  EXPECT_EQ(rig.host.textOf(kMachineHardwareVersion), "主板V2.0");
}

TEST(ConnectProtocol, SlowMachineAt4800BaudStillFitsTheTimeouts) {
  // 4800 baud: a byte takes 2.08 ms; the longest reply must arrive within
  // 60 ms + (L + 2) x 20 ms.
  SimRig rig(testsupport::machineWith("programNumber", std::string(255, 'X')));
  // Index 0 is 4800 baud. Worked: 255 payload bytes take about 531 ms on the wire, well inside the
  // body timeout of (255 + 2) x 20 = 5140 ms.
  rig.host.setBaudIndex(0);
  ASSERT_TRUE(connectAndIdentify(rig.session));
  EXPECT_EQ(rig.host.textOf(kMachineProgramNumber), std::string(255, 'X'));
}

}  // namespace
}  // namespace veltrin
