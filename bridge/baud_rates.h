#pragma once
// The serial speeds the mode block's second byte selects.
#include <array>
#include <cstdint>

namespace veltrin::bridge {

inline constexpr std::array<uint32_t, 8> kBaudRates = {4800,  9600,   19200,  38400,
                                                       51200, 57600, 102400, 115200};
// Speed of a port before any SetMode.
inline constexpr uint32_t kDefaultBaudRate = 38400;

}  // namespace veltrin::bridge
