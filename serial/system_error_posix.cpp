/*
 * Formats a POSIX error number as "Error N: what (reason)", with the reason from strerror.
 */
#include <cstring>

#include "serial/system_error.h"

namespace veltrin::serial {

std::string systemErrorText(unsigned long errorNumber, const std::string& what) {
  return "Error " + std::to_string(errorNumber) + ": " + what + " (" +
         std::strerror(static_cast<int>(errorNumber)) + ")";
}

}  // namespace veltrin::serial
