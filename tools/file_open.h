#pragma once
// Opening a file by UTF-8 path and asking its size: the part of whole-file
// reads and writes that differs between the systems.
#include <cstdint>
#include <cstdio>
#include <string>

namespace veltrin::mubtool {

// fopen by UTF-8 path; null with errno set on failure.
std::FILE* openFile(const std::string& utf8Path, const char* mode);
// The open file's size; false with errno set on failure.
bool openFileSize(std::FILE* file, uint64_t& size);

}  // namespace veltrin::mubtool
