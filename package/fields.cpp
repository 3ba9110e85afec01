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
  size_t end = 0;
  const char* base = line.data();
  const char* p = base;
  const char* stop = base + line.size();
  while (p < stop) {
    const void* hit = std::memchr(p, kKeyEnd, static_cast<size_t>(stop - p));
    if (hit == nullptr) break;
    p = static_cast<const char*>(hit) + 1;
    end = static_cast<size_t>(p - base);
  }
  return end;
}

FieldValue removeKey(std::string_view line, std::string_view key, size_t end) {
  FieldValue value;
  size_t kept = 0;
  size_t pos = 0;
  while (pos < end) {
    const uint8_t c = static_cast<uint8_t>(line[pos]);
    if (!isGbkLead(c) && matchesIgnoringCase(line, pos, key)) {
      if (pos > kept) value.pieces.push_back(line.substr(kept, pos - kept));
      pos += key.size();
      kept = pos;
      continue;
    }
    pos += gbkCharLength(c);
  }
  if (kept < line.size()) value.pieces.push_back(line.substr(kept));
  return value;
}

void applyLine(std::string_view line, FieldValues& fields) {
  const size_t end = walkEnd(line);
  if (end == 0) return;
  bool present[kKeyCount] = {};
  for (size_t pos = 0; pos < end;) {
    const uint8_t c = static_cast<uint8_t>(line[pos]);
    if (!isGbkLead(c)) {
      for (size_t k = 0; k < kKeyCount; ++k) {
        if (static_cast<uint8_t>(kKeys[k].text[0]) == c && matchesExactly(line, pos, kKeys[k].text)) present[k] = true;
      }
    }
    pos += gbkCharLength(c);
  }
  for (size_t k = 0; k < kKeyCount; ++k) {
    if (present[k]) fields.values[k] = removeKey(line, kKeys[k].text, end);
  }
}

}  // namespace

size_t FieldValue::size() const {
  size_t n = 0;
  for (std::string_view piece : pieces) n += piece.size();
  return n;
}

std::string FieldValue::text() const {
  std::string out;
  out.reserve(size());
  for (std::string_view piece : pieces) out.append(piece);
  return out;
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
