/*
 * Reads a whole small file into a string, and tells a missing file apart from one that is too
 * large or cannot be read.
 */
#include "package/small_file.h"

#include <fstream>
#include <system_error>

namespace veltrin {

SmallFileRead readSmallFile(const std::filesystem::path& path, size_t maxSize, std::string& text) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // not_found is tested before the error code, so a missing path counts as missing whatever the
  // error code holds.
  if (status.type() == std::filesystem::file_type::not_found) return SmallFileRead::kMissing;
  if (error || status.type() != std::filesystem::file_type::regular) return SmallFileRead::kUnreadable;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return SmallFileRead::kUnreadable;
  if (size > maxSize) return SmallFileRead::kTooLarge;
  std::ifstream in(path, std::ios::binary);
  if (!in) return SmallFileRead::kUnreadable;
  // The buffer is one byte larger than the bound. A file that has grown since its size was asked
  // then reads more than maxSize bytes and is refused as too large.
  text.assign(maxSize + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Only bad() is treated as failure; eof and fail are expected whenever the file is shorter than
  // the buffer.
  if (in.bad()) return SmallFileRead::kUnreadable;
  text.resize(static_cast<size_t>(in.gcount()));
  return text.size() > maxSize ? SmallFileRead::kTooLarge : SmallFileRead::kRead;
}

}  // namespace veltrin
