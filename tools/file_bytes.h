#pragma once
// Whole-file read and write by UTF-8 path.
#include <string>

#include "core/bytes.h"

namespace veltrin::mubtool {

enum class BoundedRead { kRead, kUnreadable, kTooLarge };
// The file's size is asked before any byte is read: a file over `maxSize` is
// refused unread, and one that grows past it while it is read is refused too.
BoundedRead readFileBytesWithin(const std::string& utf8Path, size_t maxSize, Bytes& out);
// False on failure, with errno holding the system's reason.
bool writeFileBytes(const std::string& utf8Path, const Bytes& bytes);
// "cannot read PATH: REASON" from errno, after a failed call above.
std::string fileFailure(const char* verb, const std::string& utf8Path);

}  // namespace veltrin::mubtool
