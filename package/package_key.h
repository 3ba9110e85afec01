#pragma once
// The package key and the company code used by the connection handshake.
#include <string>

namespace veltrin {

// The code the program sends in the handshake and the machine answers with.
inline constexpr char kCompanyCode[] = "QMRX";

// A fresh copy of the 20-byte package key (GBK, no terminating zero).
std::string packageKey();

}  // namespace veltrin
