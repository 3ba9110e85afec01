#pragma once
// The four field values of a package body.
#include <string>
#include <string_view>

namespace veltrin {

struct PackageFields {
  std::string programNumber;    // "id="
  std::string hardwareVersion;  // "ISPVer="
  std::string softwareVersion;  // "Firmware="
  std::string imageHex;         // "data="

  bool complete() const {
    return !programNumber.empty() && !hardwareVersion.empty() && !softwareVersion.empty() &&
           !imageHex.empty();
  }
};

// `body` is the body bytes; its text ends at the first zero byte. Lines end at
// CR LF only. A line holding a key (case-sensitive, at a character start)
// sets that field to the line with every occurrence of the key removed
// (ignoring ASCII case); later lines replace earlier values.
PackageFields extractFields(std::string_view body);

// Body text of a writer: each field on a line of its own, joined by CR LF.
std::string joinFields(const PackageFields& fields);

}  // namespace veltrin
