#include "package/fields.h"

#include <cstring>

#include "package/gbk_walk.h"
#include "package/package_format.h"

namespace veltrin {
namespace {

struct Key {
  std::string_view text;
  std::string PackageFields::*field;
};

constexpr Key kKeys[] = {
    {kKeyProgramNumber, &PackageFields::programNumber},
    {kKeyHardwareVersion, &PackageFields::hardwareVersion},
    {kKeySoftwareVersion, &PackageFields::softwareVersion},
    {kKeyImage, &PackageFields::imageHex},
};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
// Every key ends with this byte: a line without it holds no key, and no key
// occurrence starts after its last one.
constexpr char kKeyEnd = '=';

inline uint8_t asciiLower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

bool matchesExactly(std::string_view line, size_t pos, std::string_view key) {
  return line.size() - pos >= key.size() && std::memcmp(line.data() + pos, key.data(), key.size()) == 0;
}

bool matchesIgnoringCase(std::string_view line, size_t pos, std::string_view key) {
  if (line.size() - pos < key.size()) return false;
  for (size_t n = 0; n < key.size(); ++n) {
    if (asciiLower(static_cast<uint8_t>(line[pos + n])) != asciiLower(static_cast<uint8_t>(key[n]))) return false;
  }
  return true;
}

// Position one past the last '=' of the line, 0 when there is none.
size_t walkEnd(std::string_view line) {
  const size_t last = line.rfind(kKeyEnd);
  return last == std::string_view::npos ? 0 : last + 1;
}

// Walks the line's characters from `from` up to `end` as the removal of `key`
// does: a match skips the key, anything else steps one character.
template <typename OnMatch>
void walkOccurrences(std::string_view line, std::string_view key, size_t from, size_t end, OnMatch onMatch) {
  size_t pos = from;
  while (pos < end) {
    const uint8_t c = static_cast<uint8_t>(line[pos]);
    if (!isGbkLead(c) && matchesIgnoringCase(line, pos, key)) {
      onMatch(pos);
      pos += key.size();
      continue;
    }
    pos += gbkCharLength(c);
  }
}

// For each byte, the keys (bit k for kKeys[k]) whose first character it is,
// ignoring ASCII case.
struct FirstByteTable {
  uint8_t keys[256] = {};
  constexpr FirstByteTable() {
    for (size_t k = 0; k < kKeyCount; ++k) {
      const uint8_t c = static_cast<uint8_t>(kKeys[k].text[0]);
      const uint8_t lower = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
      const uint8_t upper = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
      keys[lower] |= static_cast<uint8_t>(1u << k);
      keys[upper] |= static_cast<uint8_t>(1u << k);
    }
  }
};
constexpr FirstByteTable kFirstByte;

// One walk finds, for every key, whether the line holds it exactly and where
// its occurrences (ignoring case) start and end. Stepping one character at a
// time finds the same occurrences as a walk that skips each removed key: a
// key is ASCII, ends with its only '=' and cannot overlap itself.
void applyLine(std::string_view line, FieldValues& fields) {
  const size_t end = walkEnd(line);
  if (end == 0) return;
  bool present[kKeyCount] = {};
  FieldValue found[kKeyCount];
  for (size_t pos = 0; pos < end;) {
    const uint8_t c = static_cast<uint8_t>(line[pos]);
    if (isGbkLead(c)) {
      pos += 2;
      continue;
    }
    for (uint8_t keys = kFirstByte.keys[c]; keys != 0; keys = static_cast<uint8_t>(keys & (keys - 1))) {
      const size_t k = static_cast<size_t>(__builtin_ctz(keys));
      const std::string_view key = kKeys[k].text;
      if (!matchesIgnoringCase(line, pos, key)) continue;
      FieldValue& value = found[k];
      if (value.removed == 0) value.first = pos;
      value.last = pos + key.size();
      value.removed += key.size();
      if (matchesExactly(line, pos, key)) present[k] = true;
    }
    ++pos;
  }
  for (size_t k = 0; k < kKeyCount; ++k) {
    if (!present[k]) continue;
    found[k].line = line;
    found[k].key = kKeys[k].text;
    fields.values[k] = found[k];
  }
}

}  // namespace

std::string FieldValue::text() const {
  std::string out;
  out.reserve(size());
  size_t kept = 0;  // start of the text not yet copied
  walkOccurrences(line, key, first, last, [&](size_t at) {
    out.append(line.substr(kept, at - kept));
    kept = at + key.size();
  });
  out.append(line.substr(kept));
  return out;
}

std::optional<std::string_view> FieldValue::inPlace() const {
  if (removed == 0) return line;
  if (first == 0 && removed == last) return line.substr(last);
  if (last == line.size() && removed == last - first) return line.substr(0, first);
  return std::nullopt;
}

FieldValues extractFieldValues(std::string_view body) {
  if (const void* zero = std::memchr(body.data(), 0, body.size())) {
    body = body.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - body.data()));
  }
  FieldValues fields;
  size_t start = 0;
  size_t search = 0;
  while (start <= body.size()) {
    // A line ends at CR LF; a lone CR or LF stays inside the line.
    size_t lineEnd = body.size();
    size_t next = body.size() + 1;
    while (search < body.size()) {
      const void* cr = std::memchr(body.data() + search, '\r', body.size() - search);
      if (cr == nullptr) break;
      const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - body.data());
      if (at + 1 < body.size() && body[at + 1] == '\n') {
        lineEnd = at;
        next = at + 2;
        break;
      }
      search = at + 1;
    }
    applyLine(body.substr(start, lineEnd - start), fields);
    start = next;
    search = next;
  }
  return fields;
}

PackageFields extractFields(std::string_view body) {
  const FieldValues views = extractFieldValues(body);
  PackageFields fields;
  for (size_t k = 0; k < kKeyCount; ++k) fields.*(kKeys[k].field) = views.values[k].text();
  return fields;
}

std::string joinFields(const PackageFields& fields) {
  std::string body;
  for (const Key& key : kKeys) {
    if (!body.empty()) body += "\r\n";
    body += key.text;
    body += fields.*(key.field);
  }
  return body;
}

}  // namespace veltrin
