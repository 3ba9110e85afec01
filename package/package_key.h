#pragma once
// The package key and the company code used by the connection handshake.
#include <string>

namespace veltrin {

// Returns a fresh copy of the 20-byte package key (GBK, no terminating zero)
// and (re)stores the company code "QMRX" in `companyCode`.
std::string setUpPackageKey(std::string& companyCode);

}  // namespace veltrin
