#pragma once
// The four field values of a package body.
#include <optional>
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

// A value: its line with every occurrence of the key removed (ASCII case
// ignored). It holds where the first occurrence starts and the last one
// ends, not every occurrence, so a line that repeats a key a million times
// costs no more than one that holds it once. Views point into the body.
struct FieldValue {
  std::string_view line;
  std::string_view key;
  size_t first = 0;    // where the first occurrence starts
  size_t last = 0;     // one past the end of the last occurrence
  size_t removed = 0;  // bytes of all occurrences together

  size_t size() const { return line.size() - removed; }
  std::string text() const;
  // The value where it lies in the body, when the occurrences are all at one
  // end of the line (the usual "key=value" line); nothing otherwise.
  std::optional<std::string_view> inPlace() const;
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
