#pragma once
// Reading a small text file (a key, a signature) within a size bound.
#include <filesystem>
#include <optional>
#include <string>

namespace veltrin {

enum class SmallFileRead { kRead, kMissing, kTooLarge, kUnreadable };

// The size is asked first: a file over `maxSize` is not opened. A file that
// grows while it is read is refused too.
SmallFileRead readSmallFile(const std::filesystem::path& path, size_t maxSize, std::string& text);

}  // namespace veltrin
