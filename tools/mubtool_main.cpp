// mubtool: packs firmware images into .mub packages, inspects packages, and
// reads and upgrades machines on serial ports.
#include "tools/console_text.h"
#include "tools/machine_commands.h"
#include "tools/mubtool_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = veltrin::commandLineUtf8(argc, argv);
  if (!args.empty() && args[0] == "ports") return veltrin::listPortsCommand(args);
  if (!args.empty() && args[0] == "identify") return veltrin::identifyMachineCommand(args);
  if (!args.empty() && args[0] == "upgrade") return veltrin::upgradeMachinesCommand(args);
  const veltrin::MubtoolResult r = veltrin::runMubtool(args);
  veltrin::writeOut(r.out);
  veltrin::writeErr(r.err);
  return r.exitCode;
}
