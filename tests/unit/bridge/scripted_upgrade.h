#pragma once
// Drives the machine's loader as the program's upgrade run does: the start
// request 0x5E, the identity frames it asks for, its 'C', one 133-byte data
// frame per 128 firmware bytes each answered by one byte, the end marker.
// `Io` has `bool write(const std::string&)` and `std::string read(int n, int ms)`.
#include <string>

namespace veltrin::bridge::test {

inline std::string identityFrame(const std::string& payload) {
  unsigned sum = 0;
  for (unsigned char c : payload) sum += c;
  std::string frame = "\x01\xA5";
  frame += static_cast<char>(payload.size());
  frame += payload;
  frame += static_cast<char>((sum >> 8) & 0xFF);
  frame += static_cast<char>(sum & 0xFF);
  return frame;
}

// Returns an empty text on success, else what went wrong.
template <typename Io>
std::string runScriptedUpgrade(Io& io, const std::string& programNumber,
                               const std::string& hardwareVersion,
                               const std::string& softwareVersion, const std::string& firmware) {
  if (!io.write("\x5E")) return "start request not written";
  for (;;) {
    const std::string request = io.read(1, 2000);
    if (request.empty()) return "no identity request or start signal";
    if (request == "C") break;
    const std::string* text = request == "M"   ? &programNumber
                              : request == "P" ? &hardwareVersion
                              : request == "F" ? &softwareVersion
                                               : nullptr;
    if (text == nullptr) return "unexpected byte before the start signal";
    if (!io.write(identityFrame(*text))) return "identity frame not written";
  }
  unsigned char number = 0;
  for (size_t offset = 0; offset < firmware.size(); offset += 128) {
    const std::string data = firmware.substr(offset, 128);
    unsigned sum = 0;
    for (unsigned char c : data) sum += c;
    ++number;
    std::string frame = "\x01";
    frame += static_cast<char>(number);
    frame += static_cast<char>(255 - number);
    frame += data;
    frame += static_cast<char>((sum >> 8) & 0xFF);
    frame += static_cast<char>(sum & 0xFF);
    if (!io.write(frame)) return "data frame not written";
    if (io.read(1, 1000) != "\x06") return "data frame " + std::to_string(number) + " not acknowledged";
  }
  if (!io.write(std::string("\x04\x00\x00\x00", 4))) return "end marker not written";
  return {};
}

// 8 blocks of a pattern that shows misplaced or dropped blocks.
inline std::string testFirmware(size_t blocks = 8) {
  std::string firmware(blocks * 128, '\0');
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>((i * 7 + i / 128) & 0xFF);
  return firmware;
}

}  // namespace veltrin::bridge::test
