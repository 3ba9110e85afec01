#pragma once
// The text of a failed system call, carrying the operating system's error
// number: "Error 5: CreateFile \\.\COM3", with the system's reason where it
// gives one ("Error 13: open /dev/ttyUSB0 (Permission denied)").
#include <string>

namespace veltrin::serial {

std::string systemErrorText(unsigned long errorNumber, const std::string& what);

}  // namespace veltrin::serial
