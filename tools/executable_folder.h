#pragma once
// The folder that holds the running mubtool executable (its trusted-keys/
// sits there).
#include <filesystem>
#include <optional>

namespace veltrin::mubtool {

std::optional<std::filesystem::path> executableFolder();

}  // namespace veltrin::mubtool
