/*
 * Every call writes its time-out into the shared descriptor before calling the library, so the
 * time-out in force is always the one set by the latest call. Reads keep at most the requested
 * count, shrink the buffer to what came, and give an empty block when nothing arrived.
 */
#include "link/transport.h"

#include <algorithm>

namespace veltrin {

namespace {

// The count word's low 16 bits, read as a signed number.
int32_t receivedCount(int32_t countWord) {
  // Only the low 16 bits count. For example, a count word of 0x0001FFFF reads as -1, which the
  // caller treats as no bytes.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(countWord) & 0xFFFFu));
}

// One library read of `n` bytes with the read time-out already set.
Bytes readWithCurrentTimeout(Session& session, int32_t n) {
  // A negative n gives an empty buffer, so the library gets a null pointer together with that n.
  Bytes buffer(static_cast<size_t>(std::max<int32_t>(n, 0)), 0);
  int32_t countWord = 0;
  session.bridge.readData(&session.state.descriptor, buffer.empty() ? nullptr : buffer.data(), n,
                          &countWord);
  // The clamp stops a count larger than asked from growing the buffer with zero bytes.
  const int32_t count = std::min(receivedCount(countWord), n);
  if (count <= 0) return {};
  buffer.resize(static_cast<size_t>(count));
  return buffer;
}

int32_t timeoutFor(size_t byteCount) {
  // For example, 4 bytes give 80 ms, and an empty block gives 0.
  return static_cast<int32_t>(static_cast<double>(byteCount) * kMsPerByte);
}

}  // namespace

uint32_t writeBlock(Session& session, const Bytes& block) {
  session.state.descriptor.writeTimeoutMs = timeoutFor(block.size());
  int32_t written = 0;  // the library fills it; nobody reads it
  return session.bridge.writeData(&session.state.descriptor, block.empty() ? nullptr : block.data(),
                                  static_cast<int32_t>(block.size()), &written);
}

uint32_t drainOutput(Session& session) { return writeBlock(session, Bytes{}); }

Bytes readPending(Session& session, int32_t n) {
  session.state.descriptor.readTimeoutMs = 0;
  return readWithCurrentTimeout(session, n);
}

Bytes readBytes(Session& session, int32_t n) {
  session.state.descriptor.readTimeoutMs = timeoutFor(static_cast<size_t>(std::max<int32_t>(n, 0)));
  return readWithCurrentTimeout(session, n);
}

Bytes readFrame(Session& session) {
  constexpr int32_t kHeaderSize = 3;
  session.state.descriptor.readTimeoutMs = kFrameHeaderTimeoutMs;
  Bytes frame = readWithCurrentTimeout(session, kHeaderSize);
  if (frame.size() < kHeaderSize) return {};
  // The header bytes are not checked here; acceptFrame does that. For example, header 01 A5 04
  // asks for 6 more bytes within 120 ms.
  const int32_t bodySize = frame[2] + 2;  // payload and checksum
  session.state.descriptor.readTimeoutMs = timeoutFor(static_cast<size_t>(bodySize));
  const Bytes body = readWithCurrentTimeout(session, bodySize);
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

}  // namespace veltrin
