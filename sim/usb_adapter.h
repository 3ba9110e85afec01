#pragma once
// The USB-serial adapter between the machine and the program, on the
// caller's clock (microseconds, like the machine model).
//
// Program to machine: a write is queued and returns at once; the queue
// drains at the line's byte time and each write reaches the machine when
// its last byte is through. Machine to program: bytes that came off the
// line wait in the adapter for the next tick of its free-running latency
// timer, or go at once when a USB packet's worth (62 bytes) is waiting.
// The line faults of AdapterConfig are applied on the way back.
//
// Nothing happens behind the caller's back: every call first brings the
// adapter and the machine up to `nowUs`, in the order the events fell due.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "core/bytes.h"
#include "sim/machine_model.h"

namespace veltrin::sim {

// Payload of one USB packet from the adapter (64 bytes less two status bytes).
inline constexpr size_t kUsbPacketBytes = 62;
// What the system takes from one write before the write has to wait.
inline constexpr size_t kAdapterSendBufferBytes = 4096;

class UsbAdapter {
 public:
  UsbAdapter(MachineModel machine, AdapterConfig config);

  // Queues `bytes` for the line at `nowUs`. False when the adapter is gone
  // (the cable is out, or went while bytes were queued).
  bool write(const Bytes& bytes, uint64_t nowUs);
  // When a write of `count` bytes fits the send buffer (`nowUs` or later).
  uint64_t roomAtUs(size_t count, uint64_t nowUs);
  // When the last queued byte is through the line.
  uint64_t drainedAtUs(uint64_t nowUs);
  // False when the adapter is gone; what a drain reports once drainedAtUs passed.
  bool healthy(uint64_t nowUs);

  // Bytes handed to the program by `nowUs`, at most `max`.
  Bytes read(size_t max, uint64_t nowUs);
  // Drops what the program could read and what waits in the adapter.
  void clear(uint64_t nowUs);
  // The next moment something may reach the program or the machine.
  std::optional<uint64_t> nextEventUs(uint64_t nowUs);
  // Brings the line up to `nowUs`.
  void advance(uint64_t nowUs);
  // A new connection: the adapter is there again while the cable is in, with
  // nothing queued either way.
  void reopen(uint64_t nowUs);

 private:
  struct Arrived {
    uint64_t atUs;  // in the adapter, ready for the next packet
    uint8_t byte;
  };
  struct Pending {
    uint64_t dueUs;  // last byte through the line
    Bytes bytes;
  };
  void deliverToMachine(const Pending& chunk);
  void takeFromLine(uint64_t atUs, uint8_t byte, bool fromMachine);
  void watchFrames(uint64_t atUs);
  std::optional<uint64_t> nextPacketUs() const;
  void releasePackets(uint64_t nowUs);

  MachineModel machine_;
  AdapterConfig config_;
  std::deque<Pending> sending_;
  uint64_t lineFreeUs_ = 0;
  bool gone_ = false;
  std::deque<Arrived> inAdapter_;  // off the line, waiting for a tick
  uint64_t lastInAdapterUs_ = 0;    // first in, first out: nothing overtakes
  std::deque<uint8_t> readable_;
  std::multimap<uint64_t, uint8_t> strays_;  // bytes the line adds, by time
  size_t framesSeen_ = 0;
  bool doubled_ = false;
  bool glitched_ = false;
  bool held_ = false;
};

}  // namespace veltrin::sim
