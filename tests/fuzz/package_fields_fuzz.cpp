// The body's field lines against the rule written out naively (split at CR
// LF; a key held exactly at a character start makes the value its line with
// every occurrence removed, ignoring case, character by character); the value
// in place agrees with its text; the image decodes to half its hex text.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "package/fields.h"
#include "package/gbk_walk.h"
#include "package/hex.h"
#include "package/package_format.h"

using namespace veltrin;

namespace {

// Only ASCII A to Z are folded, so GBK bytes and every other byte compare exactly.
bool sameIgnoringCase(char a, char b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return lower(a) == lower(b);
}

bool matchesAt(std::string_view line, size_t pos, std::string_view key, bool ignoreCase) {
  // Callers keep pos below line.size(), so the subtraction cannot wrap. A key running past the
  // line's end never matches.
  if (line.size() - pos < key.size()) return false;
  for (size_t n = 0; n < key.size(); ++n) {
    if (ignoreCase ? !sameIgnoringCase(line[pos + n], key[n]) : line[pos + n] != key[n]) return false;
  }
  return true;
}

bool holdsKey(std::string_view line, std::string_view key) {
  // Stepping by GBK character length means a match is tried only at a character start, and a lead
  // byte never starts one. Detection is case-sensitive, while removal in withoutKey is not.
  for (size_t pos = 0; pos < line.size(); pos += gbkCharLength(static_cast<uint8_t>(line[pos]))) {
    if (!isGbkLead(static_cast<uint8_t>(line[pos])) && matchesAt(line, pos, key, false)) return true;
  }
  return false;
}

// Every case-insensitive occurrence at a character start is cut. For example, key "id=" on line
// "id=ID=7": "id=" is skipped to pos 3, "ID=" to pos 6, and "7" is kept.
std::string withoutKey(std::string_view line, std::string_view key) {
  std::string out;
  size_t pos = 0;
  while (pos < line.size()) {
    const uint8_t c = static_cast<uint8_t>(line[pos]);
    if (!isGbkLead(c) && matchesAt(line, pos, key, true)) {
      pos += key.size();
      continue;
    }
    // The clamp keeps a lead byte at the line's end as a one-byte piece.
    const size_t length = std::min(gbkCharLength(c), line.size() - pos);
    out.append(line.substr(pos, length));
    pos += length;
  }
  return out;
}

PackageFields naiveFields(std::string_view body) {
  // With no NUL, find gives npos and the whole body is kept.
  body = body.substr(0, body.find('\0'));
  const std::string_view keys[] = {kKeyProgramNumber, kKeyHardwareVersion, kKeySoftwareVersion, kKeyImage};
  std::string PackageFields::*fields[] = {&PackageFields::programNumber, &PackageFields::hardwareVersion,
                                          &PackageFields::softwareVersion, &PackageFields::imageHex};
  PackageFields out;
  size_t start = 0;
  for (;;) {
    const size_t end = body.find("\r\n", start);
    // The last line has no CR LF and runs to the body's end.
    const std::string_view line = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    for (size_t k = 0; k < 4; ++k) {
      // Every key is tested on every line, so one line can fill several fields, and a later line
      // holding a key overwrites what an earlier one set.
      if (holdsKey(line, keys[k])) out.*fields[k] = withoutKey(line, keys[k]);
    }
    if (end == std::string_view::npos) break;
    // Skip both the CR and the LF.
    start = end + 2;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const FieldValues views = extractFieldValues(body);
  const PackageFields fields = extractFields(body);
  const PackageFields naive = naiveFields(body);
  fuzz::require(fields.programNumber == naive.programNumber, "id= as the rule says");
  fuzz::require(fields.hardwareVersion == naive.hardwareVersion, "ISPVer= as the rule says");
  fuzz::require(fields.softwareVersion == naive.softwareVersion, "Firmware= as the rule says");
  fuzz::require(fields.imageHex == naive.imageHex, "data= as the rule says");
  for (const FieldValue& value : views.values) {
    // Together with the next check, this bounds each value's text by the body's size.
    fuzz::require(value.size() < size + 1, "a value lies inside the body");
    fuzz::require(value.size() == value.text().size(), "the size is the text's");
    const std::optional<std::string_view> inPlace = value.inPlace();
    if (inPlace) fuzz::require(*inPlace == value.text(), "a value in place is its text");
  }

  const Bytes image = decodeHex(fields.imageHex);
  // Integer halving: an odd-length text of 5 characters must give 2 bytes.
  fuzz::require(image.size() == fields.imageHex.size() / 2, "two characters per image byte");
  // Upper-case hex text decodes back to its bytes.
  fuzz::require(decodeHex(encodeHex(image)) == image, "hex round trip");
  return 0;
}
