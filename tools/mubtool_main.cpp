// mubtool: packs firmware images into .mub packages, inspects packages, and
// reads and upgrades machines on serial ports.
#include <new>
#include <string>
#include <vector>

#include "tools/console_text.h"
#include "tools/machine_commands.h"
#include "tools/mubtool_commands.h"

namespace {

int runCommand(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "ports") return veltrin::listPortsCommand(args);
  if (!args.empty() && args[0] == "identify") return veltrin::identifyMachineCommand(args);
  if (!args.empty() && args[0] == "upgrade") return veltrin::upgradeMachinesCommand(args);
  const veltrin::MubtoolResult r = veltrin::runMubtool(args);
  veltrin::writeOut(r.out);
  veltrin::writeErr(r.err);
  return r.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return runCommand(veltrin::commandLineUtf8(argc, argv));
  } catch (const std::bad_alloc&) {
    // A file too large to read whole ends the command, not the process.
    veltrin::writeErr("mubtool: out of memory\n");
    return veltrin::kExitUsageOrIo;
  }
}
