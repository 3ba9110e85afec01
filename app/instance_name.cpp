/*
 * Strips trailing ASCII blanks and GBK full-width blanks, in any mix, from a title to give the
 * instance name.
 */
#include "app/instance_name.h"

namespace veltrin {

namespace {
constexpr char kFullWidthBlank[] = "\xA1\xA1";
}

std::string instanceName(const std::string& title) {
  std::string name = title;
  for (;;) {
    if (!name.empty() && name.back() == ' ') {
      name.pop_back();
    } else if (name.size() >= 2 && name.compare(name.size() - 2, 2, kFullWidthBlank) == 0) {
      name.resize(name.size() - 2);
    } else {
      return name;
    }
  }
}

}  // namespace veltrin
