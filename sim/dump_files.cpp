/*
 * Turns bytes into hex text and writes whole binary files for a simulated machine's dumps.
 */
#include "sim/dump_files.h"

#include <cstdio>

namespace veltrin::sim {

std::string hexLines(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
    // Bytes 15, 31, … and the last byte end a line; empty input gives empty text.
    text += (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ';
  }
  return text;
}

bool writeBinaryFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and a failed close also counts as failure.
  return std::fclose(file) == 0 && ok;
}

}  // namespace veltrin::sim
