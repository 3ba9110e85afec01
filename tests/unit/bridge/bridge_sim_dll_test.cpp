// BridgeMini.dll on its simulated back end (Port=sim): the library's calls
// from the program's side, their errors, and calls from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/bridge_codes.h"
#include "tests/unit/bridge/bridge_dll_fixture.h"
#include "tests/unit/bridge/scripted_upgrade.h"

namespace veltrin::bridge::test {
namespace {

// Selects the simulated back end; tests append further [Bridge] lines or a [Machine] section to
// it.
const std::string kSimIni = "[Bridge]\r\nPort=sim\r\n";
// The second byte is the baud index that setMode checks (see
// SetModeChecksTheIndexAndKeepsThePortOnError).
const uint8_t kMode38400[4] = {0x01, 0x03, 0x00, 0x01};


// Each test calls open() first, and dll_ is null until then; write, read and identity are public
// so the Io adapter in the upgrade test can call them.
class SimBridge : public ::testing::Test {
 protected:
  void open(const std::string& ini) {
    dll_ = std::make_unique<BridgeDll>(ini);
    ASSERT_TRUE(dll_->loaded());
    descriptor_ = startupDescriptor();
  }
  const BridgeApi& api() { return dll_->api(); }

 public:
  uint32_t write(const std::string& bytes) { return writeText(api(), descriptor_, bytes); }
  std::string read(int32_t count, int32_t timeoutMs) {
    return readText(api(), descriptor_, count, timeoutMs);
  }
  // The payload of the identity frame that answers `letter`.
  std::string identity(char letter) {
    EXPECT_EQ(write(std::string(1, letter)), kBridgeOk);
    const std::string header = read(3, 60);
    if (header.size() < 3) return "<no reply>";
    const std::string body = read(static_cast<uint8_t>(header[2]) + 2, 400);
    return body.substr(0, body.size() >= 2 ? body.size() - 2 : 0);
  }

 protected:
  std::unique_ptr<BridgeDll> dll_;
  BridgeDescriptor descriptor_;
};

TEST_F(SimBridge, HandshakeAndIdentityRoundTrip) {
  open(kSimIni);
  // Connect, set mode, clear, a 0x7F probe, then the QMRX echo: the program's handshake, with each
  // 4-byte reply read within 80 ms.
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  EXPECT_EQ(api().setMode(&descriptor_, kMode38400, 4), kBridgeOk);
  EXPECT_EQ(api().clearDevBuffer(&descriptor_), kBridgeOk);
  EXPECT_EQ(write("\x7F"), kBridgeOk);
  EXPECT_EQ(read(4, 80), "QMRX");
  EXPECT_EQ(write("QMRX"), kBridgeOk);
  EXPECT_EQ(read(4, 80), "QMRX");
  // Without a [Machine] section the simulated machine answers with these default identity texts.
  EXPECT_EQ(identity('M'), "VT2000");
  EXPECT_EQ(identity('P'), "H1.0");
  EXPECT_EQ(identity('F'), "1.0");
}

TEST_F(SimBridge, MachineSectionSetsGbkIdentityTexts) {
  // The settings file is GBK: these literals are GBK bytes in the program.
  open(kSimIni + "[Machine]\r\nprogramNumber=点钞机A1\r\nsoftwareVersion=2.5版\r\n");
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  EXPECT_EQ(identity('M'), "点钞机A1");
  EXPECT_EQ(identity('P'), "H1.0");
  EXPECT_EQ(identity('F'), "2.5版");
}

TEST_F(SimBridge, UnknownMachineSettingRefusesTheOpenAndTracesWhy) {
  // {dir} places the trace in the test folder, so it can be read back after the refused open.
  open(kSimIni + "Trace={dir}trace.txt\r\n[Machine]\r\nnoSuchKey=1\r\n");
  EXPECT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeBadSettings);
  const std::string trace = readFileText(dll_->folder() + "trace.txt");
  EXPECT_NE(trace.find("MA101_ConnectBridge -> 0xE000000A"), std::string::npos) << trace;
  EXPECT_NE(trace.find("noSuchKey"), std::string::npos) << trace;
}

TEST_F(SimBridge, TraceCarriesTheSystemErrorNumberOfAFailedOpen) {
  open("[Bridge]\r\nPort=COM199\r\nTrace={dir}com-trace.txt\r\n");
  EXPECT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeNoDevice);
  uint8_t byte = 0;
  int32_t received = -1;
  // A read after the failed connect adds its own trace line, so the trace holds both the open
  // error and the read result.
  api().readData(&descriptor_, &byte, 1, &received);
  const std::string trace = readFileText(dll_->folder() + "com-trace.txt");
  // 2 is the Windows system error ERROR_FILE_NOT_FOUND from CreateFile.
  EXPECT_NE(trace.find("Error 2: CreateFile \\\\.\\COM199"), std::string::npos) << trace;
  EXPECT_NE(trace.find("MA101_ReadData -> 0xE0000004"), std::string::npos) << trace;
}

struct ModeCase {
  const char* name;
  uint8_t mode[4];
  int32_t length;
  uint32_t expected;
};

TEST_F(SimBridge, SetModeChecksTheIndexAndKeepsThePortOnError) {
  open(kSimIni);
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  // The short block carries a valid index, so only its length makes it fail.
  const ModeCase cases[] = {
      {"index 0 (4800)", {1, 0, 0, 1}, 4, kBridgeOk},
      {"index 7 (115200)", {1, 7, 0, 1}, 4, kBridgeOk},
      {"index 8", {1, 8, 0, 1}, 4, kBridgeBadBaudIndex},
      {"no selection (0xFF)", {1, 0xFF, 0, 1}, 4, kBridgeBadBaudIndex},
      {"block too short", {1, 3, 0, 1}, 1, kBridgeBadArgument},
  };
  // Every case, failed ones included, is followed by a probe that must still echo.
  for (const ModeCase& c : cases) {
    EXPECT_EQ(api().setMode(&descriptor_, c.mode, c.length), c.expected) << c.name;
    // The link still works at the last good speed.
    EXPECT_EQ(write("\x7F"), kBridgeOk) << c.name;
    EXPECT_EQ(read(4, 200), "QMRX") << c.name;
  }
  // A null mode block with a valid length is refused as well.
  EXPECT_EQ(api().setMode(&descriptor_, nullptr, 4), kBridgeBadArgument);
}

TEST_F(SimBridge, ReadTimeOutIsTakenFromTheDescriptorAtEachCall) {
  // silent=1 makes the simulated machine send nothing, so each read lasts its full time-out.
  open(kSimIni + "[Machine]\r\nsilent=1\r\n");
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  DWORD start = GetTickCount();
  EXPECT_EQ(read(4, 300), "");
  EXPECT_GE(millisSince(start), 250u);
  start = GetTickCount();
  // The same descriptor now asks for 20 ms; finishing under 250 ms shows the new value was used,
  // not the earlier 300.
  EXPECT_EQ(read(4, 20), "");
  EXPECT_LT(millisSince(start), 250u);
}

TEST_F(SimBridge, CableOutRefusesConnectUntilItIsBack) {
  // plugInAtMs=300 keeps the cable out for 300 ms, so the first connect fails and a connect after
  // the 400 ms sleep succeeds.
  open(kSimIni + "[Machine]\r\nplugInAtMs=300\r\n");
  EXPECT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeNoDevice);
  Sleep(400);
  // Connect again without a disconnect: the same machine, now plugged in.
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  EXPECT_EQ(write("\x7F"), kBridgeOk);
  EXPECT_EQ(read(4, 80), "QMRX");
}

TEST_F(SimBridge, AfterDisconnectEveryCallFailsAtOnce) {
  open(kSimIni);
  EXPECT_EQ(api().disconnectBridge(&descriptor_), kBridgeOk);  // nothing open yet
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  EXPECT_EQ(api().disconnectBridge(&descriptor_), kBridgeOk);
  // Time-outs of 2000 ms mean that any call that waited would push the total past the 500 ms
  // bound.
  const DWORD start = GetTickCount();
  descriptor_.readTimeoutMs = 2000;
  descriptor_.writeTimeoutMs = 2000;
  uint8_t buffer[4] = {0x7F};
  int32_t count = -1;
  EXPECT_EQ(api().writeData(&descriptor_, buffer, 1, &count), kBridgeNotConnected);
  count = -1;
  EXPECT_NE(api().readData(&descriptor_, buffer, 4, &count), kBridgeOk);
  EXPECT_EQ(count, 0);
  EXPECT_NE(api().clearDevBuffer(&descriptor_), kBridgeOk);
  EXPECT_NE(api().setMode(&descriptor_, kMode38400, 4), kBridgeOk);
  EXPECT_EQ(api().disconnectBridge(&descriptor_), kBridgeOk);
  EXPECT_LT(millisSince(start), 500u);
}

TEST_F(SimBridge, BadArgumentsAreRefusedWithoutTouchingMemory) {
  open(kSimIni);
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  uint8_t buffer[4] = {};
  int32_t count = 0;
  EXPECT_EQ(api().connectBridge(nullptr, kDeviceNumber), kBridgeBadArgument);
  EXPECT_EQ(api().writeData(nullptr, buffer, 1, &count), kBridgeBadArgument);
  EXPECT_EQ(api().writeData(&descriptor_, nullptr, 1, &count), kBridgeBadArgument);
  EXPECT_EQ(api().writeData(&descriptor_, buffer, -1, &count), kBridgeBadArgument);
  EXPECT_EQ(api().readData(&descriptor_, nullptr, 4, &count), kBridgeBadArgument);
  EXPECT_EQ(api().readData(&descriptor_, buffer, 4, nullptr), kBridgeBadArgument);
  EXPECT_EQ(api().readData(&descriptor_, buffer, -4, &count), kBridgeBadArgument);
  // Each refusal above must leave count at the 0 set before them, so a bad call writes nothing to
  // the output word.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(api().clearDevBuffer(nullptr), kBridgeBadArgument);
  // An empty write is a success and sends nothing.
  EXPECT_EQ(api().writeData(&descriptor_, nullptr, 0, &count), kBridgeOk);
}

TEST_F(SimBridge, DisconnectOnAnotherThreadEndsAPendingReadWithinItsTimeOut) {
  open(kSimIni + "[Machine]\r\nsilent=1\r\n");
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  // With a 3000 ms read time-out, the bound of 2500 ms shows the disconnect, not the time-out,
  // ended the read.
  const DisconnectDuringRead outcome = disconnectWhileReading(api(), descriptor_, 3000);
  EXPECT_EQ(outcome.disconnectResult, kBridgeOk);
  EXPECT_LT(outcome.disconnectMs, 500u);
  EXPECT_EQ(outcome.received, 0);
  EXPECT_LT(outcome.readMs, 2500u);
}

TEST_F(SimBridge, CallsFromSeveralThreadsAtOnceNeitherCrashNorBlock) {
  open(kSimIni);
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  // Four threads of 40 rounds; reads may fail while thread 0 disconnects and thread 1 reconnects,
  // but each count must stay within 0..4.
  const ThreadStormResult storm = callFromThreadsAtOnce(api(), 4, 40);
  EXPECT_EQ(storm.badCounts, 0);
  EXPECT_LT(storm.elapsedMs, 10000u);  // no call blocks: 40 rounds of 20 ms time-outs per thread
}

TEST_F(SimBridge, SimDumpWritesTheReceivedBytesOnDisconnect) {
  // The received bytes go to machine.bin.log as hex separated by blanks, written only at
  // disconnect, so the log is still empty before it.
  open(kSimIni + "SimDump={dir}machine.bin\r\n");
  const std::string dump = dll_->folder() + "machine.bin";
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  EXPECT_EQ(write("\x7F"), kBridgeOk);
  EXPECT_EQ(read(4, 80), "QMRX");
  EXPECT_EQ(write("\x18"), kBridgeOk);
  EXPECT_EQ(readFileText(dump + ".log"), "");
  EXPECT_EQ(api().disconnectBridge(&descriptor_), kBridgeOk);
  EXPECT_EQ(readFileText(dump + ".log"), "7F 18\n");
}

TEST_F(SimBridge, SimDumpWritesTheFlashedImageWhenTheUpgradeFinishes) {
  open(kSimIni + "SimDump={dir}image.bin\r\n");
  const std::string image = dll_->folder() + "image.bin";
  ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
  ASSERT_EQ(api().setMode(&descriptor_, kMode38400, 4), kBridgeOk);
  // Adapts the fixture's write and read to the calls runScriptedUpgrade makes, turning the
  // library's result code into a bool.
  struct Io {
    SimBridge& test;
    bool write(const std::string& bytes) { return test.write(bytes) == kBridgeOk; }
    std::string read(int count, int timeoutMs) { return test.read(count, timeoutMs); }
  } io{*this};
  const std::string firmware = testFirmware();
  // An empty string means the scripted upgrade succeeded; the identity texts passed are the
  // simulated machine's defaults.
  ASSERT_EQ(runScriptedUpgrade(io, "VT2000", "H1.0", "1.0", firmware), "");
  // A write returns before its bytes are on the line; the end marker has
  // arrived once the output is drained (a write of no bytes).
  ASSERT_EQ(write(""), kBridgeOk);
  // Written when the end marker arrives, before any disconnect.
  EXPECT_EQ(readFileText(image), firmware);
}

}  // namespace
// The settings file is found beside the library even when the folder's name
// has characters outside the ANSI code page (here Hangul, which GBK lacks).
TEST(BridgeSettingsFile, IsReadFromAFolderNamedOutsideTheAnsiCodePage) {
  // Wide-character calls are used throughout, because the folder name cannot be written in the
  // ANSI code page and BridgeDll uses ANSI paths.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"bridge-\uD55C\uAE00-" +
                              std::to_wstring(GetCurrentProcessId()) + L"\\";
  // A folder left by an earlier run with the same process id is accepted.
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring source = self;
  source = source.substr(0, source.find_last_of(L"\\/") + 1) + L"BridgeMini.dll";
  ASSERT_TRUE(CopyFileW(source.c_str(), (folder + L"BridgeMini.dll").c_str(), FALSE));
  const HANDLE ini = CreateFileW((folder + L"BridgeMini.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(ini, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(ini, kSimIni.data(), static_cast<DWORD>(kSimIni.size()), &written, nullptr);
  CloseHandle(ini);
  // Clears the port override, so only the settings file can select the simulated back end.
  SetEnvironmentVariableA("VELTRIN_BRIDGE_PORT", nullptr);

  const HMODULE module = LoadLibraryW((folder + L"BridgeMini.dll").c_str());
  ASSERT_NE(module, nullptr);
  // Binds by the exported names directly, because BridgeDll is not used for this folder.
  const auto connect = reinterpret_cast<ConnectBridgeFn>(reinterpret_cast<void*>(GetProcAddress(module, "MA101_ConnectBridge")));
  const auto disconnect =
      reinterpret_cast<DisconnectBridgeFn>(reinterpret_cast<void*>(GetProcAddress(module, "MA101_DisconnectBridge")));
  BridgeDescriptor descriptor = startupDescriptor();
  EXPECT_EQ(connect(&descriptor, kDeviceNumber), kBridgeOk);  // the simulated machine, not "no device"
  disconnect(&descriptor);
  FreeLibrary(module);
}

}  // namespace veltrin::bridge::test
