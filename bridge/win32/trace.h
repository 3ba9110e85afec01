#pragma once
// Optional trace file ([Bridge] Trace=path): one line per library call, with
// the operating system's error number when a system call failed.
#include <cstdint>
#include <string>

namespace veltrin::bridge {

// Opens (appends to) the trace file; an empty path turns tracing off.
void setTracePath(const std::string& path);
// Whether a trace file is set: callers skip building details when not.
bool tracing();
// Appends one line: "<call> -> 0xE0000001 (Error 5: CreateFile \\.\COM3)".
void traceCall(const char* call, uint32_t result, const std::string& detail = {});
// Describes a failed system call as "Error <n>: <what>".
std::string systemError(unsigned long errorNumber, const std::string& what);

}  // namespace veltrin::bridge
