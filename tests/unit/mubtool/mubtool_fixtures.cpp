// Writes the fixture files of the mubtool round-trip test into a folder:
// image.bin (every byte value), damaged.mub (a valid package with one byte
// changed) and format_error.mub (sealed, without a hardware version line).
#include <string>
#include <vector>

#include "package/package_key.h"
#include "package/package_writer.h"
#include "tools/console_text.h"
#include "tools/file_bytes.h"

int main(int argc, char** argv) {
  using namespace veltrin;
  using namespace veltrin::mubtool;
  const std::vector<std::string> args = commandLineUtf8(argc, argv);
  if (args.size() != 1) {
    writeErr("usage: mubtool_fixtures FOLDER\n");
    return 2;
  }
  const std::string dir = args[0] + "/";
  const std::string key = packageKey();

  Bytes image(1024);
  for (size_t n = 0; n < image.size(); ++n) image[n] = static_cast<uint8_t>(n * 37 + n / 256);
  Bytes damaged = writePackage(packageFields("P", "H", "S", image), key);
  damaged[damaged.size() / 2] ^= 0x01;
  const Bytes formatError = writePackageBody(toBytes("id=P\r\nFirmware=S\r\ndata=0011"), key);

  const bool ok = writeFileBytes(dir + "image.bin", image) && writeFileBytes(dir + "damaged.mub", damaged) &&
                  writeFileBytes(dir + "format_error.mub", formatError);
  if (!ok) writeErr("mubtool_fixtures: cannot write into " + dir + "\n");
  return ok ? 0 : 2;
}
