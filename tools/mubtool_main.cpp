// mubtool: packs firmware images into .mub packages and inspects packages.
#include "tools/console_text.h"
#include "tools/mubtool_commands.h"

int main(int argc, char** argv) {
  const veltrin::MubtoolResult r = veltrin::runMubtool(veltrin::commandLineUtf8(argc, argv));
  veltrin::writeOut(r.out);
  veltrin::writeErr(r.err);
  return r.exitCode;
}
