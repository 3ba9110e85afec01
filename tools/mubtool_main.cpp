// mubtool: packs firmware images into .mub packages, inspects packages, and
// reads and upgrades machines on serial ports.
#include <new>
#include <string>
#include <vector>

#include "tools/console_text.h"
#include "tools/mubtool_commands.h"

int main(int argc, char** argv) {
  using namespace veltrin::mubtool;
  try {
    const MubtoolResult r = runMubtool(commandLineUtf8(argc, argv));
    writeOut(r.out);
    writeErr(r.err);
    return r.exitCode;
  } catch (const std::bad_alloc&) {
    // A file too large to read whole ends the command, not the process.
    writeErr("mubtool: out of memory\n");
    return kExitUsageOrIo;
  }
}
