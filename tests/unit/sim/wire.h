#pragma once
// Drives a MachineModel the way a serial line would: host bytes take their
// wire time to arrive, replies are collected as they complete.
#include <cstdint>

#include "core/bytes.h"
#include "sim/machine_model.h"

namespace veltrin::sim::testing {

struct Wire {
  MachineModel& machine;
  uint64_t nowUs = 0;

  void send(const Bytes& bytes) {
    nowUs += machine.wireTimeUs(bytes.size());
    machine.receive(bytes, nowUs);
  }
  // Everything the machine sends until it has been quiet for `quietUs`.
  Bytes collect(uint64_t quietUs = 100000) {
    Bytes out;
    for (;;) {
      const auto next = machine.nextByteTimeUs();
      if (!next || *next > nowUs + quietUs) break;
      nowUs = std::max(nowUs, *next);
      const Bytes got = machine.transmit(1, nowUs);
      out.insert(out.end(), got.begin(), got.end());
      if (got.empty()) break;
    }
    return out;
  }
  void wait(uint64_t us) { nowUs += us; }
};

inline Bytes identityFrame(const std::string& text) {
  uint16_t sum = 0;
  for (unsigned char c : text) sum = static_cast<uint16_t>(sum + c);
  // Built byte by byte: GCC 12 warns wrongly about an initializer list followed by insert.
  Bytes f;
  f.reserve(text.size() + 5);
  f.push_back(0x01);
  f.push_back(0xA5);
  f.push_back(static_cast<uint8_t>(text.size()));
  for (unsigned char c : text) f.push_back(c);
  f.push_back(static_cast<uint8_t>(sum >> 8));
  f.push_back(static_cast<uint8_t>(sum & 0xFF));
  return f;
}

inline Bytes dataFrame(uint8_t number, const Bytes& image, size_t block) {
  Bytes f;
  f.reserve(133);
  f.push_back(0x01);
  f.push_back(number);
  f.push_back(static_cast<uint8_t>(255 - number));
  uint16_t sum = 0;
  for (size_t i = 0; i < 128; ++i) {
    const uint8_t b = image[block * 128 + i];
    f.push_back(b);
    sum = static_cast<uint16_t>(sum + b);
  }
  f.push_back(static_cast<uint8_t>(sum >> 8));
  f.push_back(static_cast<uint8_t>(sum & 0xFF));
  return f;
}

inline Bytes patternImage(size_t blocks) {
  Bytes image(blocks * 128);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 7 + i / 128) & 0xFF);
  return image;
}

inline MachineConfig sampleMachine() {
  MachineConfig c;
  c.programNumber = "点钞机QX8";
  c.hardwareVersion = "HW2.0";
  c.softwareVersion = "1.05";
  return c;
}

}  // namespace veltrin::sim::testing
