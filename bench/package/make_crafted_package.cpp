// Writes a sealed package for bench/run-package:
//   repeated-key OUT   one line that repeats "id=x" up to the content bound
//                      (about 61 KB on disk), then the other fields
//   same-size OUT      about the same content size as the image of the
//                      bound in one "data=" line: what a package of that
//                      size costs anyway
#include <cstdio>
#include <cstring>
#include <string>

#include "package/package_format.h"
#include "package/package_key.h"
#include "package/package_writer.h"

int main(int argc, char** argv) {
  using namespace veltrin;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_crafted_package repeated-key|same-size OUT\n");
    return 2;
  }
  const std::string tail = "\r\nISPVer=H\r\nFirmware=S\r\ndata=00";
  const size_t lineSize = kMaxContentSize - kSealSize - tail.size() - 1024;
  std::string body;
  body.reserve(lineSize + tail.size());
  if (std::strcmp(argv[1], "repeated-key") == 0) {
    while (body.size() + 4 <= lineSize) body += "id=x";
    body += tail;
  } else if (std::strcmp(argv[1], "same-size") == 0) {
    body = "id=PN\r\nISPVer=H\r\nFirmware=S\r\ndata=";
    body.append(2 * kMaxImageSize, 'A');
  } else {
    std::fprintf(stderr, "unknown kind %s\n", argv[1]);
    return 2;
  }
  const Bytes file = writePackageBody(toBytes(body), packageKey());
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
