/*
 * Writes and parses the five-line detached signature file. signatureStatement builds the first
 * four lines, and signatureFileText appends the signature line. parseSignatureFile splits a text
 * into exactly five LF-ended lines and checks each one against its label and encoding. The parsed
 * statement is a slice of the input ending just before the signature line, so verification runs
 * over the bytes exactly as they stand in the file.
 */
#include "package/signature_file.h"

#include <algorithm>
#include <cstring>

#include "package/base64.h"

namespace veltrin {
namespace {

constexpr char kHeaderLine[] = "veltrin-mub-signature 1";
constexpr char kKeyLabel[] = "key: ";
constexpr char kPublicKeyLabel[] = "public-key: ";
constexpr char kDigestLabel[] = "sha512: ";
constexpr char kSignatureLabel[] = "signature: ";
constexpr size_t kStatementLines = 4;

constexpr char kHexDigits[] = "0123456789abcdef";

// Each byte becomes two lower-case digits, so 0xA7 gives "a7"; hexField reads back only this
// lower-case form.
std::string lowerHex(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size * 2);
  for (size_t n = 0; n < size; ++n) {
    out += kHexDigits[data[n] >> 4];
    out += kHexDigits[data[n] & 15];
  }
  return out;
}

// Upper-case hex digits give -1, so a digest written in upper case is refused.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Returning nullopt_t lets each parse failure be a single return statement; why may be null.
std::nullopt_t refuse(std::string* why, const char* text) {
  if (why != nullptr) *why = text;
  return std::nullopt;
}

// The value after `label` on `line`, decoded into exactly `out.size()` bytes.
template <size_t Size>
bool base64Field(std::string_view line, std::string_view label, std::array<uint8_t, Size>& out) {
  if (!line.starts_with(label)) return false;
  const std::optional<Bytes> bytes = base64Decode(line.substr(label.size()));
  // The decoded size must match the array exactly, for example 32 bytes for a public key; shorter
  // or longer values are refused.
  if (!bytes || bytes->size() != Size) return false;
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return true;
}

bool hexField(std::string_view line, std::string_view label, Sha512Digest& out) {
  if (!line.starts_with(label)) return false;
  const std::string_view hex = line.substr(label.size());
  // A 64-byte SHA-512 needs exactly 128 characters.
  if (hex.size() != out.size() * 2) return false;
  for (size_t n = 0; n < out.size(); ++n) {
    const int high = hexValue(hex[2 * n]);
    const int low = hexValue(hex[2 * n + 1]);
    if (high < 0 || low < 0) return false;
    out[n] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace

bool isValidKeyName(std::string_view name) {
  // A leading dot is refused, so names such as ".." or hidden-file names cannot be key names; a
  // name holds at most 64 characters.
  if (name.empty() || name.size() > kMaxKeyNameSize || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::string signatureStatement(std::string_view keyName, const Ed25519PublicKey& key, const Sha512Digest& digest) {
  std::string text = kHeaderLine;
  text += "\n";
  text += kKeyLabel;
  text += keyName;
  text += "\n";
  text += kPublicKeyLabel + base64Encode(key.data(), key.size()) + "\n";
  text += kDigestLabel + lowerHex(digest.data(), digest.size()) + "\n";
  return text;
}

std::string signatureFileText(std::string_view statement, const Ed25519Signature& signature) {
  return std::string(statement) + kSignatureLabel + base64Encode(signature.data(), signature.size()) + "\n";
}

std::optional<SignatureFile> parseSignatureFile(std::string_view text, std::string* why) {
  if (text.size() > kMaxSignatureFileSize) return refuse(why, "longer than 4096 bytes");
  std::string_view lines[kStatementLines + 1];
  size_t start = 0;
  // Exactly five line ends are required; a last line without an LF is reported as fewer than five
  // lines.
  for (size_t n = 0; n <= kStatementLines; ++n) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return refuse(why, "fewer than five lines");
    lines[n] = text.substr(start, end - start);
    start = end + 1;
  }
  // Anything after the fifth LF, even one empty line, is refused.
  if (start != text.size()) return refuse(why, "text after the signature line");

  SignatureFile file;
  if (lines[0] != kHeaderLine) return refuse(why, "not a package signature (first line)");
  const std::string_view keyLabel = kKeyLabel;
  if (!lines[1].starts_with(keyLabel) || !isValidKeyName(lines[1].substr(keyLabel.size()))) {
    return refuse(why, "bad key name line");
  }
  file.keyName = lines[1].substr(keyLabel.size());
  if (!base64Field(lines[2], kPublicKeyLabel, file.publicKey)) return refuse(why, "bad public-key line");
  if (!hexField(lines[3], kDigestLabel, file.packageSha512)) return refuse(why, "bad sha512 line");
  if (!base64Field(lines[4], kSignatureLabel, file.signature)) return refuse(why, "bad signature line");
  // The statement runs from the start of the text up to the first byte of the signature line, so
  // it includes the fourth line's LF.
  file.statement = text.substr(0, static_cast<size_t>(lines[4].data() - text.data()));
  return file;
}

}  // namespace veltrin
