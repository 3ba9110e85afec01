#include "package/seal.h"

#include "package/md5.h"
#include "package/package_format.h"

namespace veltrin {

SealResult testSeal(const Bytes& content) {
  if (content.size() < kSealSize) return {};
  const size_t bodySize = content.size() - kSealSize;
  // The stored seal is read as text: it ends at the first zero byte.
  const std::string stored = textUpToZero(content.data() + bodySize, kSealSize);
  const std::string computed = md5Hex(content.data(), bodySize);
  return {stored == computed, bodySize};
}

Bytes sealBody(const Bytes& body) {
  Bytes content = body;
  const std::string seal = md5Hex(body.data(), body.size());
  content.insert(content.end(), seal.begin(), seal.end());
  return content;
}

}  // namespace veltrin
