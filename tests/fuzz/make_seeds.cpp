// Writes the seed corpora of the fuzz targets into the folder given (one
// subfolder per target): packages from the writer, settings texts, and
// machine replies recorded from the machine model on the simulated bridge.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/package_key.h"
#include "package/package_writer.h"
#include "package/rc4.h"
#include "package/seal.h"
#include "scripted_machine.h"
#include "testsupport/sim_rig.h"
#include "upgrade/run_control.h"

using namespace veltrin;
namespace fs = std::filesystem;

namespace {

// Creates the target's folder and any parents before writing, so each subfolder appears on its
// first seed; a file already there with that name is overwritten.
void writeSeed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
}

// Text seeds go through toBytes and then the byte overload, so both kinds land on disk the same
// way.
void writeSeed(const fs::path& dir, const std::string& name, const std::string& text) {
  writeSeed(dir, name, toBytes(text));
}

// A fixed filler, so every run writes the same seeds: byte n is (n * 37 + n / 7) mod 256, e.g. n =
// 8 gives 296 + 1 = 297, stored as 41.
Bytes image(size_t size) {
  Bytes bytes(size);
  for (size_t n = 0; n < size; ++n) bytes[n] = static_cast<uint8_t>(n * 37 + n / 7);
  return bytes;
}

// The script that makes the scripted machine say what the model said.
Bytes recordedScript(bool modelCheck, const testsupport::SimBridge& bridge) {
  // The first script byte picks the mode; the replies target reads it as data[0] & 1 to choose the
  // model check over the upgrade.
  Bytes script{static_cast<uint8_t>(modelCheck ? 1 : 0)};
  for (const testsupport::BridgeCall& call : bridge.calls()) {
    if (call.fn == testsupport::BridgeCall::Fn::Connect) {
      // Each connect attempt becomes one byte: 0x40 for kBridgeOk, 0x01 for kBridgeDeviceInUse and
      // 0x00 for any other result.
      script.push_back(call.result == kBridgeOk ? 0x40 : (call.result == kBridgeDeviceInUse ? 0x01 : 0x00));
    } else if (call.fn == testsupport::BridgeCall::Fn::Read) {
      // A read that got no data is a single byte, with no length or payload after it.
      if (call.data.empty()) {
        script.push_back(fuzz::kReadSilent);
        continue;
      }
      // The timeout is floored at 1 ms so that the division below never divides by zero.
      const uint64_t timeoutUs = static_cast<uint64_t>(std::max(call.readTimeoutMs, 1)) * 1000;
      // Elapsed time in sixteenths of the read's timeout, capped at 15: a 500 ms timeout with a
      // 120 ms read gives 120000 * 16 / 500000 = 3.
      const uint64_t bucket = std::min<uint64_t>(15, (call.endUs - call.startUs) * 16 / timeoutUs);
      script.push_back(static_cast<uint8_t>(bucket));
      // One length byte, then the bytes the model sent.
      script.push_back(static_cast<uint8_t>(call.data.size()));
      script.insert(script.end(), call.data.begin(), call.data.end());
    }
  }
  return script;
}

// Runs the real command against the machine model through the rig's session, with a three-block
// package that matches the machine's own settings. The bridge's logged calls are then turned into
// a replay script.
Bytes recordRun(bool modelCheck, const sim::MachineConfig& config) {
  testsupport::SimRig rig(config);
  rig.loadPackage(testsupport::SimRig::matchingPackage(rig.machine.config(), 3));
  if (modelCheck) {
    modelCheckCommand(rig.session);
  } else {
    upgradeCommand(rig.session);
  }
  return recordedScript(modelCheck, rig.bridge);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out(argv[1]);
  // One key serves every package seed, both for writing and for the RC4 container copies.
  const std::string key = packageKey();

  const PackageFields plain = packageFields("JQ-2020A", "HW-1", "1.05", image(300));
  const PackageFields chinese = packageFields("程序编号", "主板V2.0", "升级 1.1", image(1000));
  const std::string lfBody = "id=1\nISPVer=2\nFirmware=3\ndata=0a1B";
  // The literal holds a NUL byte before "tail"; sizeof minus the terminator keeps both the NUL and
  // "tail" in the string.
  static constexpr char kSplit[] = "id=ID=5\r\nISPVer= x \r\nFirmware=2\r\nFirmware=3\r\ndata=00data=FF\0tail";
  const std::string splitBody(kSplit, sizeof(kSplit) - 1);
  // format-error keeps the first 20 characters of lfBody, so the text stops inside the word
  // "Firmware".
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"plain.mub", writePackage(plain, key)},
      {"chinese.mub", writePackage(chinese, key)},
      {"format-error.mub", writePackageBody(toBytes(lfBody.substr(0, 20)), key)},
      {"split-keys.mub", writePackageBody(toBytes(splitBody), key)},
  };
  // Each package goes in twice: as the writer made it for package_file, and RC4-encrypted with the
  // key for package_container.
  for (const auto& [name, file] : files) {
    writeSeed(out / "package_file", name, file);
    writeSeed(out / "package_container", name, rc4(file, key));
  }

  writeSeed(out / "package_fields", "plain", joinFields(plain));
  writeSeed(out / "package_fields", "lf-only", lfBody);
  writeSeed(out / "package_fields", "split-keys", splitBody);
  // The literal is split after \x61 because a hex escape would otherwise swallow the following
  // "1B".
  writeSeed(out / "package_fields", "gbk-data", std::string("id=\xb3\xcc\r\ndata=0a\xd2\x61" "1B"));

  // cfg.ini: the first byte says whether the file exists.
  writeSeed(out / "cfg_ini", "fresh", "\x01[Port]\r\nBaudRate=38400\r\n[History]\r\nFilePath=\r\n[ImportHistory]\r\nCount=0\r\n");
  writeSeed(out / "cfg_ini", "used",
            "\x01[port]\r\n baudrate = 5 \r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=25\r\n");
  writeSeed(out / "cfg_ini", "no-count", "\x01[Port]\r\nBaudRate=115200\r\n[History]\r\nFilePath=x\r\n");
  // The single zero byte has its low bit clear, so the file counts as absent and its text is
  // empty.
  writeSeed(out / "cfg_ini", "missing", std::string(1, '\0'));

  // The doubled backslashes put a literal backslash-x sequence into the text, not raw bytes.
  writeSeed(out / "bridge_ini", "sim", "[Bridge]\r\nPort=sim\r\nTrace=C:\\t.log\r\n[Machine]\r\nprogramNumber=VT\\xB3\\xCC\r\n"
                                       "blockFault=nak\r\nblockFaultAt=2\r\n");
  writeSeed(out / "bridge_ini", "com", "; comment\r\n[bridge]\r\nport = \"\\\\.\\COM12\"\r\n");
  writeSeed(out / "bridge_ini", "auto", "[Bridge]\nPort=auto\n[Other]\nx=y\n");

  writeSeed(out / "machine_config", "identity", "programNumber=JQ\\xB3\\xCC\nhardwareVersion=H1\nsoftwareVersion=1.0\n"
                                                "companyCode=QMRX\nbaudRate=0x9600\n");
  writeSeed(out / "machine_config", "faults", "handshakeFault=wrongCode\nhandshakeFaultOn=both\nhandshakeFaultAttempts=-1\n"
                                              "identityFault=zeroInPayload\nidentityFaultOn=P\nunplugOn=block\nunplugAt=2\n"
                                              "replugAfterMs=300\nopenFailureCode=0xE0000012\nopenFailures=2\n");
  writeSeed(out / "machine_config", "blocks", "blockFault=eot\nblockFaultAt=1\nblockFaultAttempts=1\nnoStartSignal=1\n"
                                              "flashWriteDelayUs=5000\nsilent=0\nplugInAtMs=100\n");

  const fs::path replies = out / "machine_replies";
  // One recording from the default machine, then one from each faulty machine, so the corpus
  // starts with a clean run and with runs that hit faults.
  writeSeed(replies, "upgrade", recordRun(false, testsupport::defaultMachine()));
  writeSeed(replies, "model-check", recordRun(true, testsupport::defaultMachine()));
  writeSeed(replies, "upgrade-nak",
            recordRun(false, testsupport::machineWith({{"blockFault", "nak"}, {"blockFaultAt", "2"},
                                                       {"blockFaultAttempts", "1"}})));
  writeSeed(replies, "upgrade-silent-block",
            recordRun(false, testsupport::machineWith({{"blockFault", "noReply"}, {"blockFaultAt", "3"},
                                                       {"blockFaultAttempts", "2"}})));
  writeSeed(replies, "open-failures",
            recordRun(false, testsupport::machineWith({{"openFailureCode", "0xE0000012"}, {"openFailures", "2"}})));
  return 0;
}
