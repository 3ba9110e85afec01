#pragma once
// The name of the single-instance mutex and window mark.
#include <string>

namespace veltrin {

// The title without trailing ASCII blanks and GBK full-width blanks (A1 A1).
std::string instanceName(const std::string& title);

}  // namespace veltrin
