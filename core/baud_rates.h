#pragma once
// The serial speeds of the baud-rate list, in its order: the mode block's
// second byte is an index into this table, the window's list shows these
// numbers as its entries, and mubtool's --baud takes them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrin {

inline constexpr std::array<uint32_t, 8> kBaudRates = {4800,  9600,  19200,  38400,
                                                       51200, 57600, 102400, 115200};

// The speed a port opens at before any mode block, and the speed mubtool
// uses when --baud is not given.
inline constexpr int kOpeningBaudIndex = 3;
inline constexpr uint32_t kOpeningBaudRate = kBaudRates[kOpeningBaudIndex];

// The index of `bitsPerSecond` in the table, or -1.
constexpr int baudIndexOf(uint32_t bitsPerSecond) {
  for (size_t i = 0; i < kBaudRates.size(); ++i) {
    if (kBaudRates[i] == bitsPerSecond) return static_cast<int>(i);
  }
  return -1;
}

// The speed of list entry `index`; an index outside the list gives the
// slowest speed, so that waits sized from it are never too short.
constexpr uint32_t baudRateAt(int index) {
  return index >= 0 && index < static_cast<int>(kBaudRates.size()) ? kBaudRates[index] : kBaudRates[0];
}

// The list's entry texts, "4800" to "115200".
inline std::vector<std::string> baudRateTexts() {
  std::vector<std::string> texts;
  for (const uint32_t rate : kBaudRates) texts.push_back(std::to_string(rate));
  return texts;
}

}  // namespace veltrin
