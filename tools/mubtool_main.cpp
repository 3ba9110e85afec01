// mubtool: packs firmware images into .mub packages and inspects packages.
#include <new>

#include "tools/console_text.h"
#include "tools/mubtool_commands.h"

int main(int argc, char** argv) {
  veltrin::MubtoolResult r;
  try {
    r = veltrin::runMubtool(veltrin::commandLineUtf8(argc, argv));
  } catch (const std::bad_alloc&) {
    // A file too large to read whole ends the command, not the process.
    r.exitCode = veltrin::kExitUsageOrIo;
    r.err = "mubtool: out of memory\n";
  }
  veltrin::writeOut(r.out);
  veltrin::writeErr(r.err);
  return r.exitCode;
}
