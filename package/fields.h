#pragma once
// The four field values of a package body.
#include <string>
#include <string_view>
#include <vector>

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

// A value as the pieces of its line left between the removed keys; the
// pieces point into the body. Most values are a single piece.
struct FieldValue {
  std::vector<std::string_view> pieces;

  size_t size() const;
  std::string text() const;
};

// Values in the order "id=", "ISPVer=", "Firmware=", "data=".
struct FieldValues {
  FieldValue values[4];
};

// `body` is the body bytes; its text ends at the first zero byte. Lines end at
// CR LF only. A line holding a key (case-sensitive, at a character start)
// sets that field to the line with every occurrence of the key removed
// (ignoring ASCII case); later lines replace earlier values.
FieldValues extractFieldValues(std::string_view body);
PackageFields extractFields(std::string_view body);

// Body text of a writer: each field on a line of its own, joined by CR LF.
std::string joinFields(const PackageFields& fields);

}  // namespace veltrin
