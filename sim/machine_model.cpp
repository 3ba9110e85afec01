/*
 * Simulates the machine at the far end of a serial line, in simulated microseconds. receive()
 * feeds host bytes into a private State. State acts on each byte by mode: command mode answers the
 * handshake and identity requests; loader-identity mode collects the host's three identity frames;
 * loader-data mode flashes data frames and answers each one. Every answer is queued with the time
 * its last bit leaves the wire at the current baud, and transmit() hands over only the bytes that
 * are due. Faults from the config spend budgets copied at construction. Cable pulls clear the
 * queue, and receive() and openBridge() call settle() first so a replugged machine restarts in
 * command mode. Logs and records remain readable afterwards.
 */
#include "sim/machine_model.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "core/bridge_api.h"
#include "sim/machine_protocol.h"

namespace veltrin::sim {

namespace {

// kNever is the end of time. pulledFrom and pulledUntil both start there, meaning the cable has
// never been pulled, and a pull of kNever duration is never undone.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
constexpr char kIdentityRequests[3] = {'M', 'P', 'F'};

// The sum wraps at 16 bits, so only its low 16 bits are carried in the frame's checksum bytes.
uint16_t byteSum(const uint8_t* data, size_t size) {
  uint16_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = static_cast<uint16_t>(sum + data[i]);
  return sum;
}

// Layout: start byte, mark byte, payload length, payload, then the 16-bit sum of the payload with
// the high byte first. For example "AB" gives length 2, payload 0x41 0x42 and sum bytes 0x00 0x83.
Bytes frameOf(const std::string& text) {
  const Bytes payload(text.begin(), text.end());
  const uint16_t sum = byteSum(payload.data(), payload.size());
  Bytes frame;
  frame.reserve(payload.size() + 5);
  frame.push_back(kFrameStart);
  frame.push_back(kFrameMark);
  frame.push_back(static_cast<uint8_t>(payload.size()));
  for (uint8_t b : payload) frame.push_back(b);
  frame.push_back(static_cast<uint8_t>(sum >> 8));
  frame.push_back(static_cast<uint8_t>(sum & 0xFF));
  return frame;
}

// The inverse of frameOf. It refuses a frame whose start or mark is wrong, whose length byte does
// not match the frame size exactly, or whose two sum bytes differ from the payload's sum.
std::optional<std::string> payloadOf(const Bytes& frame) {
  if (frame.size() < 5 || frame[0] != kFrameStart || frame[1] != kFrameMark) return std::nullopt;
  const size_t length = frame[2];
  if (length + 5 != frame.size()) return std::nullopt;
  const uint16_t sum = byteSum(frame.data() + 3, length);
  if (frame[3 + length] != (sum >> 8) || frame[4 + length] != (sum & 0xFF)) return std::nullopt;
  return std::string(frame.begin() + 3, frame.begin() + 3 + static_cast<std::ptrdiff_t>(length));
}

// A fault that lasts a number of attempts (kAlways: for ever).
bool consumeAttempt(int32_t& remaining) {
  // A budget of 0 is spent; a positive one counts down; a negative one (kAlways) never runs out.
  // For example, a budget of 2 gives true, true, then false from then on.
  if (remaining == 0) return false;
  if (remaining > 0) --remaining;
  return true;
}

int identityIndex(char request) {
  for (int i = 0; i < 3; ++i) {
    if (kIdentityRequests[i] == request) return i;
  }
  return -1;
}

}  // namespace

struct MachineModel::State {
  enum class Mode { Command, LoaderIdentity, LoaderData };

  MachineConfig config;
  // The current line speed; it can change after construction through setBaudRate, unlike
  // config.baudRate.
  uint32_t baud = 38400;

  // Send queue: each byte with the time it is complete on the wire.
  std::deque<std::pair<uint64_t, uint8_t>> outgoing;
  // When the last queued byte finishes on the wire; a new send starts no earlier, so replies never
  // overlap.
  uint64_t lineFreeAt = 0;

  // Cable.
  uint64_t pulledFrom = kNever;
  uint64_t pulledUntil = kNever;
  // Set by every pull and cleared by settle(), so the reset to command mode happens once per
  // replug.
  bool resetOnReplug = false;
  // These budgets are counted down here and leave config untouched; config keeps the values as
  // they were set.
  int32_t openFailuresLeft = 0;

  // Fault budgets.
  int32_t handshakeFaultsLeft = 0;
  int32_t identityFaultsLeft = 0;
  int32_t blockFaultsLeft = 0;
  std::vector<int32_t> moreBlockFaultsLeft;
  uint64_t random = 0;
  // How many times each of M, P and F has arrived, since power-on and across replugs, for
  // unplugAt.
  int requestCounts[3] = {0, 0, 0};
  uint64_t bytesArrived = 0;  // since power-on, lost ones included

  // Protocol.
  Mode mode = Mode::Command;
  std::string codeSoFar;
  int loaderRequest = 0;  // index into kIdentityRequests
  Bytes incoming;         // frame being collected in the loader
  // Only the DropsRepeats loader reads this, to recognise a repeat of the frame it flashed last.
  std::optional<uint8_t> lastTakenNumber;  // number of the last frame flashed
  // The number of blocks flashed in this loader session. It decides both the flash offset and the
  // 1-based flash position of the next frame.
  uint32_t ackedBlocks = 0;
  uint32_t lostFrameCount = 0;

  // Records.
  Bytes flash;
  bool finished = false;
  Bytes received;
  Bytes sent;
  std::vector<LoaderIdentityFrame> identityFrames;
  std::optional<std::string> loaderTexts[3];
  std::vector<DataFrameRecord> dataFrames;

  explicit State(MachineConfig c) : config(std::move(c)) {
    // A baud rate of 0 falls back to 38400 so that byteTime never divides by zero.
    baud = config.baudRate == 0 ? 38400 : config.baudRate;
    openFailuresLeft = config.faults.openFailures;
    handshakeFaultsLeft = config.faults.handshakeAttempts;
    identityFaultsLeft = config.faults.identityAttempts;
    blockFaultsLeft = config.faults.blockAttempts;
    for (const auto& rule : config.faults.moreBlockFaults) moreBlockFaultsLeft.push_back(rule.attempts);
    random = config.faults.faultSeed;
    // The stray bytes are timed from the first plug-in, converted from ms to µs; transmit() holds
    // them back until then, because pluggedAt is false before that time.
    sendStrayBytes(uint64_t{config.faults.plugInAtMs} * 1000);
  }

  // Left over from before the host opened the line: sent unasked at power-on
  // and after every replug.
  void sendStrayBytes(uint64_t at) {
    const std::string& stray = config.faults.strayBytes;
    // Sending nothing for an empty string keeps lineFreeAt where it was.
    if (!stray.empty()) send(Bytes(stray.begin(), stray.end()), at);
  }

  // splitmix64: the same seed always gives the same faults.
  uint64_t nextRandom() {
    // Advancing the state once per call is what makes the sequence of draws depend only on the
    // seed and the number of calls.
    random += 0x9E3779B97F4A7C15ull;
    uint64_t z = random;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // The time one byte takes on the wire, in whole microseconds rounded up, so a byte is never
  // reported as finished early.
  uint64_t byteTime() const { return (uint64_t{kBitsPerByte} * 1000000u + baud - 1) / baud; }

  bool pluggedAt(uint64_t now) const {
    if (now < uint64_t{config.faults.plugInAtMs} * 1000) return false;
    // The cable is pulled for the half-open window [pulledFrom, pulledUntil); at pulledUntil
    // itself the machine is plugged again.
    return !(now >= pulledFrom && now < pulledUntil);
  }

  void send(const Bytes& bytes, uint64_t startAt) {
    // Each byte's time is the previous byte's time plus one byte time. Bytes sent while the line
    // is busy therefore queue behind it, and their times are completion times, not start times.
    uint64_t t = std::max(startAt, lineFreeAt);
    for (uint8_t b : bytes) {
      t += byteTime();
      outgoing.emplace_back(t, b);
      // The sent log records each byte when it is queued, so it still lists bytes that a later
      // pull clears from the queue or that discardArrived drops.
      sent.push_back(b);
    }
    lineFreeAt = t;
  }

  void pullCable(uint64_t now) {
    // A replugAfterMs of 0 becomes kNever: the cable stays pulled until unplugFor sets another
    // window.
    pullCable(now, config.faults.replugAfterMs == 0 ? kNever : uint64_t{config.faults.replugAfterMs} * 1000);
  }
  void pullCable(uint64_t now, uint64_t duration) {
    pulledFrom = now;
    pulledUntil = duration == kNever ? kNever : now + duration;
    resetOnReplug = true;
    // Whatever was still queued is lost with the cable, and the line is marked free from the
    // moment of the pull.
    outgoing.clear();
    lineFreeAt = now;
  }

  // Back on the cable after a pull: the machine starts over in command mode.
  void settle(uint64_t now) {
    // Does nothing until the pull window has ended. After a replug it resets the protocol state
    // but keeps the flash image, the logs and the fault budgets.
    if (!resetOnReplug || now < pulledUntil) return;
    resetOnReplug = false;
    mode = Mode::Command;
    codeSoFar.clear();
    incoming.clear();
    // The stray bytes are timed at the moment of the replug, which can lie before `now`;
    // transmit() then hands them over at once.
    sendStrayBytes(pulledUntil);
  }

  // --- command mode -------------------------------------------------------

  void answerHandshake(bool probe, uint64_t now) {
    const auto& f = config.faults;
    // handshakeOn decides whether this request is a target: a probe (probe true) or the full
    // company code (probe false), or both.
    const bool targeted = f.handshakeOn == HandshakeTarget::Both ||
                          (probe ? f.handshakeOn == HandshakeTarget::Probe : f.handshakeOn == HandshakeTarget::Code);
    std::string answer = config.companyCode;
    // An attempt is spent only when a fault is set and this request is its target, so requests
    // that are not targets leave the budget alone.
    if (f.handshake != HandshakeFault::None && targeted && consumeAttempt(handshakeFaultsLeft)) {
      switch (f.handshake) {
        case HandshakeFault::Silent:
          return;
        case HandshakeFault::WrongCode:
          answer = f.wrongCode;
          break;
        case HandshakeFault::LowerCaseCode:
          // Only ASCII capitals are lowered; for example "QMRX" becomes "qmrx".
          for (char& c : answer) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
          }
          break;
        case HandshakeFault::None:
          break;
      }
    }
    send(Bytes(answer.begin(), answer.end()), now);
  }

  void answerIdentity(int index, uint64_t now) {
    const auto& f = config.faults;
    const std::string* texts[3] = {&config.programNumber, &config.hardwareVersion, &config.softwareVersion};
    // The count goes up before the unplug check, so unplugAt=2 with unplugOn=P pulls the cable on
    // the second 'P' and sends no reply. An unplug also takes precedence over any identity fault
    // and spends none of its budget.
    ++requestCounts[index];
    const UnplugStep steps[3] = {UnplugStep::ProgramNumberRequest, UnplugStep::HardwareRequest,
                                 UnplugStep::SoftwareRequest};
    if (f.unplugOn == steps[index] && requestCounts[index] == f.unplugAt) {
      pullCable(now);
      return;
    }
    Bytes frame = frameOf(*texts[index]);
    const bool targeted = f.identityOn == 0 || f.identityOn == kIdentityRequests[index];
    if (f.identity != IdentityFault::None && targeted && consumeAttempt(identityFaultsLeft)) {
      const size_t n = frame.size();
      switch (f.identity) {
        case IdentityFault::Silent:
          return;
        case IdentityFault::GarbledChecksum:
          // Flipping bits in the low sum byte leaves the frame the right length, but the sum no
          // longer matches.
          frame[n - 1] = static_cast<uint8_t>(frame[n - 1] ^ 0x5A);
          break;
        case IdentityFault::LowHighChecksum:
          std::swap(frame[n - 2], frame[n - 1]);
          // If both sum bytes are equal, swapping them changes nothing, so the low bit of one is
          // flipped to keep the checksum wrong.
          if (frame[n - 2] == frame[n - 1]) frame[n - 1] ^= 0x01;  // a symmetric sum would still pass
          break;
        case IdentityFault::FirstByte02:
          frame[0] = 0x02;
          break;
        case IdentityFault::ZeroInPayload:
          // The new frame has a correct length and sum over the text, a zero byte and "TAIL", so
          // only what the payload contains is unusual.
          frame = frameOf(*texts[index] + std::string(1, '\0') + "TAIL");
          break;
        case IdentityFault::None:
          break;
      }
    }
    send(frame, now + config.identityReplyDelayUs[index]);
  }

  void commandByte(uint8_t b, uint64_t now) {
    const std::string& code = config.companyCode;
    // The company code is matched one byte at a time. A byte that continues the code is taken as
    // code even if, on its own, it would be a request. Indexing by codeSoFar.size() stays in range
    // because a full match clears codeSoFar.
    if (!code.empty() && static_cast<char>(b) == code[codeSoFar.size()]) {
      codeSoFar += static_cast<char>(b);
      if (codeSoFar.size() == code.size()) {
        codeSoFar.clear();
        answerHandshake(false, now);
      }
      return;
    }
    if (!codeSoFar.empty()) {
      codeSoFar.clear();
      // The byte is handled again with an empty prefix, so it can start a new code or be a
      // request. For example, with code "QMRX" the bytes "QMQMRX" break at the second Q, which
      // then starts the match that completes. This recursion goes only one level deep.
      commandByte(b, now);  // not the code after all: take it on its own
      return;
    }
    if (b == kProbe) {
      answerHandshake(true, now);
    } else if (const int index = identityIndex(static_cast<char>(b)); index >= 0) {
      answerIdentity(index, now);
    } else if (b == kStartRequest) {
      enterLoader(now);
    }
    // 0x18 and anything else: nothing to answer.
  }

  // --- loader -------------------------------------------------------------

  void enterLoader(uint64_t now) {
    // Each entry into the loader starts a new session: earlier flash contents, the finished flag
    // and the loader texts are cleared, and the machine asks the host for the first identity text.
    mode = Mode::LoaderIdentity;
    loaderRequest = 0;
    incoming.clear();
    lastTakenNumber.reset();
    ackedBlocks = 0;
    flash.clear();
    finished = false;
    for (auto& t : loaderTexts) t.reset();
    send({static_cast<uint8_t>(kIdentityRequests[0])}, now);
  }

  void loaderIdentityByte(uint8_t b, uint64_t now) {
    // Bytes before a frame start are dropped, so line noise between frames cannot shift how a
    // frame is read.
    if (incoming.empty() && b != kFrameStart) return;  // wait for a frame start
    incoming.push_back(b);
    // The length byte (the third byte) gives the full frame size, payload plus 5, so the frame is
    // complete only once that many bytes are held.
    if (incoming.size() < 3 || incoming.size() < size_t{incoming[2]} + 5) return;
    const char request = kIdentityRequests[loaderRequest];
    const auto text = payloadOf(incoming);
    identityFrames.push_back({request, incoming, text.has_value()});
    incoming.clear();
    if (!text) {
      // A bad frame is recorded and the same request is sent again; loaderRequest does not move
      // on, so the host can retry without limit.
      send({static_cast<uint8_t>(request)}, now);  // ask again
      return;
    }
    loaderTexts[loaderRequest] = *text;
    if (++loaderRequest < 3) {
      send({static_cast<uint8_t>(kIdentityRequests[loaderRequest])}, now);
      return;
    }
    mode = Mode::LoaderData;
    // With noStartSignal the data mode is still entered, so data frames are taken even though the
    // host is never prompted.
    if (!config.faults.noStartSignal) send({kStartSignal}, now);
  }

  void loaderDataByte(uint8_t b, uint64_t now) {
    incoming.push_back(b);
    // A sequence that begins with EOT is collected up to the end marker's length and compared with
    // it. A match ends the upgrade and returns to command mode; a mismatch is simply dropped and
    // the loader keeps waiting for frames.
    if (incoming[0] == kEot) {
      if (incoming.size() < sizeof kEndMarker) return;
      if (std::equal(incoming.begin(), incoming.end(), std::begin(kEndMarker))) finished = true;
      incoming.clear();
      if (finished) mode = Mode::Command;
      if (finished && config.adoptsPackageVersion && loaderTexts[2]) config.softwareVersion = *loaderTexts[2];
      return;
    }
    // Any other first byte starts a data frame that is taken once kDataFrameSize bytes have
    // arrived, whether or not it is valid.
    if (incoming.size() < kDataFrameSize) return;
    takeDataFrame(now);
    incoming.clear();
  }

  // The fault for a frame that carries flash block `flashBlock`: the fixed
  // ones first, then a random one (drawn for every frame, so that a seed
  // gives the same faults whatever the fixed ones did).
  BlockFault faultFor(uint32_t flashBlock) {
    const auto& f = config.faults;
    const auto at = static_cast<int32_t>(flashBlock);
    BlockFault fault = BlockFault::None;
    // The main fixed fault is checked first; the extra rules are checked in order only while no
    // fault has been found, so at most one fixed fault spends an attempt per frame.
    if (f.block != BlockFault::None && at == f.blockAt && consumeAttempt(blockFaultsLeft)) fault = f.block;
    for (size_t i = 0; fault == BlockFault::None && i < f.moreBlockFaults.size(); ++i) {
      const BlockFaultRule& rule = f.moreBlockFaults[i];
      if (rule.kind != BlockFault::None && at == rule.at && consumeAttempt(moreBlockFaultsLeft[i])) fault = rule.kind;
    }
    if (f.faultRatePerMille == 0 || f.faultKinds.empty()) return fault;
    // The draw is made for each frame whenever random faults are on, even if a fixed fault already
    // applies, so the same seed gives the same random faults whatever the fixed rules did.
    const uint64_t draw = nextRandom();
    // The low three decimal digits decide whether a fault happens and the rest picks its kind. For
    // example, with faultRate=50 a draw ending in 000 to 049 hits (5%), and (draw / 1000) % size
    // chooses from faultKinds.
    if (fault != BlockFault::None || draw % 1000 >= f.faultRatePerMille) return fault;
    return f.faultKinds[(draw / 1000) % f.faultKinds.size()];
  }

  static bool refusesFrame(BlockFault fault) {
    // These four faults stand for the loader itself refusing the frame: it is neither flashed nor
    // counted.
    return fault == BlockFault::Nak || fault == BlockFault::NoReply || fault == BlockFault::Cancel ||
           fault == BlockFault::Eot;
  }

  // The loader's own answer: flash a valid frame and ACK it, NAK a broken one.
  std::optional<uint8_t> loaderAnswer(DataFrameRecord& record) {
    // An invalid frame is answered NAK and neither flashed nor counted, so the next frame carries
    // the same flash position.
    if (!record.valid) return kNak;
    // A repeat is acknowledged so that the host moves on, but it is not flashed or counted.
    if (config.loader == LoaderKind::DropsRepeats && lastTakenNumber == record.blockNumber) {
      record.repeatDropped = true;
      return kAck;
    }
    // Where the bytes go is decided by how many blocks were taken, never by the number.
    const size_t offset = size_t{ackedBlocks} * kBlockSize;
    if (flash.size() < offset + kBlockSize) flash.resize(offset + kBlockSize);
    std::copy_n(incoming.begin() + 3, kBlockSize, flash.begin() + static_cast<std::ptrdiff_t>(offset));
    ++ackedBlocks;
    lastTakenNumber = record.blockNumber;
    record.flashed = true;
    return kAck;
  }

  static std::optional<uint8_t> refusal(BlockFault fault) {
    switch (fault) {
      case BlockFault::Nak:
        return kNak;
      case BlockFault::Cancel:
        return kCancel;
      case BlockFault::Eot:
        return kEot;
      default:
        return std::nullopt;
    }
  }

  void takeDataFrame(uint64_t now) {
    const auto& f = config.faults;
    // The flash position this frame would fill. A frame that is refused, lost or dropped does not
    // advance it, so retries carry the same position, and blockFaultAttempts counts those retries.
    const uint32_t flashBlock = ackedBlocks + 1;
    DataFrameRecord record;
    record.blockNumber = incoming[1];
    record.flashBlock = flashBlock;
    const uint16_t sum = byteSum(incoming.data() + 3, kBlockSize);
    // Valid means the start byte is SOH, the third byte is the complement of the block number, and
    // the two bytes after the data hold its 16-bit sum, high byte first.
    record.valid = incoming[0] == kSoh && incoming[2] == static_cast<uint8_t>(255 - incoming[1]) &&
                   incoming[131] == (sum >> 8) && incoming[132] == (sum & 0xFF);

    if (f.unplugOn == UnplugStep::DataBlock && static_cast<int32_t>(flashBlock) == f.unplugAt) {
      // An unplug at this block records the frame without fault, flash or reply, then pulls the
      // cable. It is checked before faultFor, so neither a fault budget nor a random draw is spent
      // on this frame.
      dataFrames.push_back(record);
      pullCable(now);
      return;
    }
    record.fault = faultFor(flashBlock);
    if (record.fault == BlockFault::LostFrame) {
      // Never reached the machine: forget its bytes.
      received.resize(received.size() - kDataFrameSize);
      ++lostFrameCount;
      return;
    }
    // A refusal decides the reply without flashing. Every other case, including the reply faults
    // below, lets the loader flash and answer the frame normally first.
    record.reply = refusesFrame(record.fault) ? refusal(record.fault) : loaderAnswer(record);
    dataFrames.push_back(record);
    if (!record.reply) return;

    // Each reply waits flashWriteDelayUs after the frame arrived; send() may delay it further if
    // the line is busy.
    const uint64_t replyAt = now + config.flashWriteDelayUs;
    switch (record.fault) {
      case BlockFault::LostReply:
        return;
      case BlockFault::LateReply:
        // lateReplyMs is given in ms and converted to µs here, on top of the normal delay.
        send({*record.reply}, replyAt + uint64_t{f.lateReplyMs} * 1000);
        return;
      case BlockFault::GarbledReply:
        send({garbled(*record.reply)}, replyAt);
        return;
      case BlockFault::DuplicateReply:
        send({*record.reply, *record.reply}, replyAt);
        return;
      default:
        send({*record.reply}, replyAt);
        return;
    }
  }

  // A reply byte spoiled on the line. It stays outside the loader's codes:
  // an ACK garbled exactly into NAK (or CAN, EOT, 'C', an identity request)
  // is a real answer to any sender of this protocol, not a detectable fault.
  static uint8_t garbled(uint8_t reply) {
    constexpr uint8_t kCodes[] = {kAck, kNak, kCancel, kEot, kStartSignal, 'M', 'P', 'F'};
    // Flipping the top bit, then stepping past any protocol code, gives a byte that cannot be
    // mistaken for a real answer; the uint8_t cast makes 0xFF wrap to 0x00.
    uint8_t b = static_cast<uint8_t>(reply ^ 0x80);
    while (std::find(std::begin(kCodes), std::end(kCodes), b) != std::end(kCodes)) b = static_cast<uint8_t>(b + 1);
    return b;
  }

  void take(uint8_t b, uint64_t now) {
    // Each byte goes to the handler of the current mode; a handler can change the mode for the
    // bytes that follow.
    switch (mode) {
      case Mode::Command:
        commandByte(b, now);
        break;
      case Mode::LoaderIdentity:
        loaderIdentityByte(b, now);
        break;
      case Mode::LoaderData:
        loaderDataByte(b, now);
        break;
    }
  }
};

// The state is built once from the config; all the public methods below read and change it through
// state_.
MachineModel::MachineModel(MachineConfig config) : state_(std::make_shared<State>(std::move(config))) {}

void MachineModel::setBaudRate(uint32_t bitsPerSecond) {
  // A rate of 0 is ignored, so byteTime never divides by zero.
  if (bitsPerSecond > 0) state_->baud = bitsPerSecond;
}

uint32_t MachineModel::baudRate() const { return state_->baud; }

// The time `count` bytes take on the wire at the current baud, using the same rounded-up byte time
// as the send queue.
uint64_t MachineModel::wireTimeUs(size_t count) const { return count * state_->byteTime(); }

// Returns how many bytes the machine took. Outside the plugged window it is 0 and nothing is
// logged.
size_t MachineModel::receive(const Bytes& bytes, uint64_t nowUs) {
  State& s = *state_;
  s.settle(nowUs);
  if (!s.pluggedAt(nowUs)) return 0;
  // A silent machine takes every byte but logs nothing, answers nothing and does not count the
  // bytes toward a byte unplug.
  if (s.config.faults.silent) return bytes.size();
  const MachineFaults& f = s.config.faults;
  for (size_t i = 0; i < bytes.size(); ++i) {
    ++s.bytesArrived;
    if (f.unplugOn == UnplugStep::Byte && s.bytesArrived == static_cast<uint64_t>(f.unplugAt)) {
      s.pullCable(nowUs);  // this byte is lost with the cable
      // Returns the number of bytes taken before the lost one. For example, unplugAt=5 with 3
      // bytes already arrived and a 4-byte write returns 1.
      return i;
    }
    s.received.push_back(bytes[i]);
    s.take(bytes[i], nowUs);
    // A pull caused by the request itself still reports the whole buffer as taken.
    if (!s.pluggedAt(nowUs)) return bytes.size();  // the request arrived whole, then the cable went
  }
  return bytes.size();
}

// Hands over, in order, at most `max` queued bytes whose completion time has come. While unplugged
// it hands over nothing, and the queue keeps its bytes.
Bytes MachineModel::transmit(size_t max, uint64_t nowUs) {
  State& s = *state_;
  Bytes out;
  if (!s.pluggedAt(nowUs)) return out;
  while (out.size() < max && !s.outgoing.empty() && s.outgoing.front().first <= nowUs) {
    out.push_back(s.outgoing.front().second);
    s.outgoing.pop_front();
  }
  return out;
}

std::optional<uint64_t> MachineModel::nextByteTimeUs() const {
  // The completion time of the earliest queued byte. This is given even while the cable is pulled
  // and does not check whether the byte can be handed over.
  if (state_->outgoing.empty()) return std::nullopt;
  return state_->outgoing.front().first;
}

void MachineModel::discardArrived(uint64_t nowUs) {
  // Drops the bytes already due without handing them over; they stay in the sent log.
  auto& q = state_->outgoing;
  while (!q.empty() && q.front().first <= nowUs) q.pop_front();
}

bool MachineModel::plugged(uint64_t nowUs) const { return state_->pluggedAt(nowUs); }

// A pull started from outside, for durationUs (kNever keeps the cable out). Like any pull it
// clears the queue and resets the machine on replug.
void MachineModel::unplugFor(uint64_t nowUs, uint64_t durationUs) { state_->pullCable(nowUs, durationUs); }

uint32_t MachineModel::openBridge(uint64_t nowUs) {
  State& s = *state_;
  // Settling first lets an open after a replug see the restarted machine.
  s.settle(nowUs);
  if (!s.pluggedAt(nowUs)) return kBridgeNoDevice;
  // A failure is returned only when a code is set and the budget allows; with openFailures=-1
  // every open while plugged fails.
  if (s.config.faults.openFailureCode != 0 && consumeAttempt(s.openFailuresLeft)) {
    return s.config.faults.openFailureCode;
  }
  return kBridgeOk;
}

const Bytes& MachineModel::flashImage() const { return state_->flash; }
bool MachineModel::upgradeFinished() const { return state_->finished; }
bool MachineModel::inLoader() const { return state_->mode != State::Mode::Command; }
const Bytes& MachineModel::receivedLog() const { return state_->received; }
const Bytes& MachineModel::sentLog() const { return state_->sent; }
const std::vector<LoaderIdentityFrame>& MachineModel::loaderIdentityFrames() const {
  return state_->identityFrames;
}
// Empty for a letter other than M, P or F, or before the loader has received that text in the
// current session.
std::optional<std::string> MachineModel::loaderIdentity(char request) const {
  const int index = identityIndex(request);
  if (index < 0) return std::nullopt;
  return state_->loaderTexts[index];
}
const std::vector<DataFrameRecord>& MachineModel::dataFrames() const { return state_->dataFrames; }
uint32_t MachineModel::lostFrames() const { return state_->lostFrameCount; }
const MachineConfig& MachineModel::config() const { return state_->config; }
uint8_t MachineModel::garbled(uint8_t reply) { return State::garbled(reply); }

}  // namespace veltrin::sim
