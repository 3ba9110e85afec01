/*
 * Turns a 64-bit seed into one SoakPlan. A Draw wraps a Mersenne Twister seeded once, and planRun
 * takes every choice from it in a fixed order: loader kind, write delay, baud index, latency
 * timer, image size and bytes, identities, faults, box answers and stop click. The same seed
 * therefore rebuilds the same plan, while adding or reordering a draw shifts every later choice.
 * Faults are drawn until the chosen count is reached, with a kind skipped when its part of the
 * machine is already taken. keepStrayCodesFromStandingInForReplies then adjusts the result, and
 * describe and soakFaultName turn a plan into text for reports.
 */
#include "soak/soak_plan.h"

#include <algorithm>
#include <random>
#include <sstream>

#include "core/control_ids.h"
#include "testsupport/sim_bridge.h"
#include "testsupport/sim_rig.h"

namespace veltrin::soak {

namespace {

constexpr size_t kMaxImageBytes = 64 * 1024;
// Block counts below divide the image size by this value and round up, so 300 bytes make 3 blocks.
constexpr size_t kBlockBytes = 128;

class Draw {
 public:
  // A given seed always yields the same sequence of draws, which is what lets a seed replay a run.
  explicit Draw(uint64_t seed) : engine_(seed) {}
  // Uniform in [low, high].
  uint64_t between(uint64_t low, uint64_t high) {
    // Both ends are included, so between(5, 5) is always 5; a fresh distribution each call keeps
    // no state of its own between draws.
    return std::uniform_int_distribution<uint64_t>(low, high)(engine_);
  }
  // Draws 0..99, so chance(3) is true for 0, 1 and 2: three times in a hundred; chance(0) is never
  // true and chance(100) always.
  bool chance(int percent) { return between(0, 99) < static_cast<uint64_t>(percent); }
  template <typename T, size_t N>
  const T& oneOf(const T (&items)[N]) {
    // The array length is deduced from its type; an entry listed twice is drawn twice as often.
    return items[between(0, N - 1)];
  }
  uint8_t byte() { return static_cast<uint8_t>(between(0, 255)); }
  void fill(Bytes& bytes) {
    // Takes one engine word per 8 bytes, low byte first; a short final group uses only the low
    // bytes, so 300 bytes take 38 words and the last gives 4.
    for (size_t i = 0; i < bytes.size(); i += 8) {
      uint64_t word = engine_();
      for (size_t j = i; j < std::min(i + 8, bytes.size()); ++j, word >>= 8) bytes[j] = static_cast<uint8_t>(word);
    }
  }

 private:
  std::mt19937_64 engine_;
};

// Mostly small images, so that many runs stay fast; some up to 64 KiB.
size_t imageSize(Draw& d) {
  // About 50% of images are 1–512 bytes, 30% up to 4096, 15% up to 16384 and 5% up to 64 KiB; a
  // size is never 0.
  const uint64_t bucket = d.between(0, 99);
  if (bucket < 50) return d.between(1, 512);
  if (bucket < 80) return d.between(513, 4096);
  if (bucket < 95) return d.between(4097, 16384);
  return d.between(16385, kMaxImageBytes);
}

// Identity texts: mostly a fitting package, sometimes one the checks refuse
// or ask about, or the upgrade tool's own machine that skips every check.
void pickIdentities(Draw& d, SoakPlan& plan) {
  static const char* const kVersions[] = {"1.0", "1.05", "2.0", "0.9", "V1.1", ""};
  sim::MachineConfig& m = plan.machine;
  // The empty version is among the choices, so a machine may report no version.
  m.softwareVersion = d.oneOf(kVersions);
  if (d.chance(3)) m.programNumber = "UpTool";
  PackageRecord& p = plan.package;
  p.filePath = "C:\\升级\\soak.mub";
  // Each identity field copies the machine's value 90% of the time (the software version 40%), and
  // otherwise takes a fixed mismatching text or another drawn version, which may still equal the
  // machine's by chance.
  p.programNumber = d.chance(90) ? m.programNumber : std::string("JQ-3030B");
  p.hardwareVersion = d.chance(90) ? m.hardwareVersion : std::string("主板V3.0");
  p.softwareVersion = d.chance(40) ? m.softwareVersion : std::string(d.oneOf(kVersions));
  plan.productionTitle = d.chance(10);
}

// Wire time of the whole transfer at the plan's speed, with some slack: a
// stop click lands anywhere in the run (or just after it).
uint64_t frameLineUs(const SoakPlan& plan) {
  // 133 bytes per frame at 10 bits per byte, in microseconds: if the rate were 115200 baud, this
  // gives 11545 us.
  return 133ull * 10 * 1'000'000 / testsupport::kModeBaudRates[plan.baudIndex];
}

uint64_t expectedRunUs(const SoakPlan& plan) {
  const uint64_t baud = testsupport::kModeBaudRates[plan.baudIndex];
  const uint64_t frames = (plan.package.image.size() + kBlockBytes - 1) / kBlockBytes;
  // A fixed 2 s allowance plus one frame time per block; for example, a 300-byte image adds 3
  // frame times.
  return 2'000'000 + frames * 133 * 10 * 1'000'000 / baud;
}

SoakFault drawFault(Draw& d) {
  // The range stops below Count, so every draw is a real fault kind.
  return static_cast<SoakFault>(d.between(0, kSoakFaultCount - 1));
}

// Block-fault rules accumulate in moreBlockFaults, so the same kind may be added more than once
// and at the same block.
void addBlockFault(Draw& d, SoakPlan& plan, sim::BlockFault kind, size_t blocks, int32_t maxAttempts) {
  sim::BlockFaultRule rule;
  rule.kind = kind;
  // The block is 1-based, from 1 to the image's block count; the fault acts on 1..maxAttempts
  // attempts.
  rule.at = static_cast<int32_t>(d.between(1, blocks));
  rule.attempts = static_cast<int32_t>(d.between(1, static_cast<uint64_t>(maxAttempts)));
  plan.machine.faults.moreBlockFaults.push_back(rule);
}

// Applies a fault to the plan; false when the run already has one of that
// part of the machine (one cable, one set of stray bytes, ...).
bool applyFault(Draw& d, SoakPlan& plan, SoakFault fault) {
  sim::MachineFaults& f = plan.machine.faults;
  const size_t blocks = (plan.package.image.size() + kBlockBytes - 1) / kBlockBytes;
  switch (fault) {
    case SoakFault::LostFrame:
      addBlockFault(d, plan, sim::BlockFault::LostFrame, blocks, 2);
      return true;
    case SoakFault::LostReply:
      addBlockFault(d, plan, sim::BlockFault::LostReply, blocks, 1);
      return true;
    case SoakFault::LateReply: {
      static const uint32_t kLateMs[] = {200, 900, 1500, 2500, 3900, 4500, 6000};
      // One delay serves every LateReply rule, so a value differing from a default-constructed
      // MachineFaults means a LateReply is already planned and this draw is refused.
      if (f.lateReplyMs != sim::MachineFaults{}.lateReplyMs) return false;
      f.lateReplyMs = d.oneOf(kLateMs);
      addBlockFault(d, plan, sim::BlockFault::LateReply, blocks, 1);
      return true;
    }
    case SoakFault::GarbledReply:
      addBlockFault(d, plan, sim::BlockFault::GarbledReply, blocks, 2);
      return true;
    case SoakFault::DuplicateReply:
      addBlockFault(d, plan, sim::BlockFault::DuplicateReply, blocks, 1);
      return true;
    case SoakFault::Nak:
      // A NAK may repeat on up to 12 attempts, far more than the other block faults allow.
      addBlockFault(d, plan, sim::BlockFault::Nak, blocks, 12);
      return true;
    case SoakFault::NoReply:
      addBlockFault(d, plan, sim::BlockFault::NoReply, blocks, 4);
      return true;
    case SoakFault::Cancel:
      addBlockFault(d, plan, sim::BlockFault::Cancel, blocks, 1);
      return true;
    case SoakFault::Eot:
      addBlockFault(d, plan, sim::BlockFault::Eot, blocks, 1);
      return true;
    case SoakFault::Unplug:
    case SoakFault::UnplugReplug: {
      // Unplug and UnplugReplug share one cable state, so a run gets at most one of them.
      if (f.unplugOn != sim::UnplugStep::None) return false;
      if (d.chance(50)) {
        f.unplugOn = sim::UnplugStep::DataBlock;
        f.unplugAt = static_cast<int32_t>(d.between(1, blocks));
      } else {
        // Anywhere from the handshake to the end marker.
        f.unplugOn = sim::UnplugStep::Byte;
        // Spans a 40-byte allowance ahead of the frames, 133 bytes per block and 4 for the end
        // marker: with 3 blocks, a byte from 1 to 443.
        f.unplugAt = static_cast<int32_t>(d.between(1, 40 + blocks * 133 + 4));
      }
      // A replug delay of 0 marks a cable that stays out, which runPlan checks to schedule its
      // shorter patience.
      f.replugAfterMs = fault == SoakFault::Unplug ? 0 : static_cast<uint32_t>(d.between(20, 300));
      return true;
    }
    case SoakFault::Stray: {
      if (!f.strayBytes.empty()) return false;
      static const uint8_t kStray[] = {0x06, 0x15, 0x18, 0x04, 'C', 'Q', 'M', 'R', 'X', 0x00, 0xFF, 0x86};
      const uint64_t count = d.between(1, 4);
      // Between 1 and 4 bytes, each picked on its own, so repeats are possible.
      for (uint64_t i = 0; i < count; ++i) f.strayBytes += static_cast<char>(d.oneOf(kStray));
      return true;
    }
    case SoakFault::Handshake: {
      if (f.handshake != sim::HandshakeFault::None) return false;
      static const sim::HandshakeFault kKinds[] = {sim::HandshakeFault::Silent, sim::HandshakeFault::WrongCode,
                                                   sim::HandshakeFault::LowerCaseCode};
      static const sim::HandshakeTarget kTargets[] = {sim::HandshakeTarget::Probe, sim::HandshakeTarget::Code,
                                                      sim::HandshakeTarget::Both};
      f.handshake = d.oneOf(kKinds);
      f.handshakeOn = d.oneOf(kTargets);
      // The spoiled answer lasts 1 to 12 attempts, then the machine answers normally.
      f.handshakeAttempts = static_cast<int32_t>(d.between(1, 12));
      return true;
    }
    case SoakFault::Identity: {
      if (f.identity != sim::IdentityFault::None) return false;
      static const sim::IdentityFault kKinds[] = {
          sim::IdentityFault::Silent, sim::IdentityFault::GarbledChecksum, sim::IdentityFault::LowHighChecksum,
          sim::IdentityFault::FirstByte02, sim::IdentityFault::ZeroInPayload};
      static const char kTargets[] = {'M', 'P', 'F', 0};
      f.identity = d.oneOf(kKinds);
      f.identityOn = d.oneOf(kTargets);
      // The spoiled identity frame lasts 1 to 5 attempts.
      f.identityAttempts = static_cast<int32_t>(d.between(1, 5));
      return true;
    }
    case SoakFault::DoubledReply: {
      static const uint32_t kCopyAfterMs[] = {1, 3, 5, 12, 20, 40};
      sim::AdapterConfig& a = plan.machine.adapter;
      // Only one doubled reply per run; a second draw is refused.
      if (a.doubledReplyAtBlock != 0) return false;
      a.doubledReplyAtBlock = static_cast<int32_t>(d.between(1, blocks));
      a.doubledReplyMs = d.oneOf(kCopyAfterMs);
      return true;
    }
    case SoakFault::Glitch: {
      static const uint8_t kStray[] = {0x06, 0x06, 0x15, 0x18, 0x04, 'C', 0x55};
      sim::AdapterConfig& a = plan.machine.adapter;
      // A glitch is placed either relative to a block or at an absolute time; either being set
      // means one is already planned.
      if (a.glitchAtBlock != 0 || a.glitchAtMs != 0) return false;
      a.glitchByte = d.oneOf(kStray);
      if (d.chance(70)) {
        // Anywhere from the frame's arrival to well after its reply.
        a.glitchAtBlock = static_cast<int32_t>(d.between(1, blocks));
        // The offset runs from the frame's arrival up to three frame times plus the flash write
        // delay, so it may fall before, during or after the reply.
        a.glitchAfterUs = static_cast<uint32_t>(d.between(0, 3 * frameLineUs(plan) + plan.machine.flashWriteDelayUs));
      } else {
        // Any millisecond within the expected run, from 1 to expectedRunUs / 1000.
        a.glitchAtMs = static_cast<uint32_t>(d.between(1, expectedRunUs(plan) / 1000));
      }
      return true;
    }
    case SoakFault::HeldReply: {
      sim::AdapterConfig& a = plan.machine.adapter;
      if (a.heldReplyAtBlock != 0) return false;
      a.heldReplyAtBlock = static_cast<int32_t>(d.between(1, blocks));
      // Always 2–80 ms beyond the latency timer, so the reply is held longer than the timer alone
      // would hold it.
      a.heldReplyMs = a.latencyTimerMs + static_cast<uint32_t>(d.between(2, 80));
      return true;
    }
    // drawFault never yields Count; if it did, it would be refused like a taken part.
    case SoakFault::Count:
      break;
  }
  return false;
}

// A stray reply code where the machine's own reply never came (lost, garbled,
// too late, the frame lost, the cable out) is, for any sender of this
// protocol, that reply: a stray ACK for a lost frame cannot be told from the
// frame's ACK, nor can a copy of the reply before it that the adapter hands
// over after the frame went out. Such runs get a stray byte that is no reply
// code and no doubled reply; a stray code or a copy beside replies that all
// come is an extra reply, which the run must catch.
void keepStrayCodesFromStandingInForReplies(SoakPlan& plan) {
  static const SoakFault kRepliesGoMissing[] = {SoakFault::LostFrame, SoakFault::LostReply, SoakFault::LateReply,
                                                SoakFault::GarbledReply, SoakFault::NoReply, SoakFault::Unplug,
                                                SoakFault::UnplugReplug};
  const auto has = [&plan](SoakFault f) {
    return std::find(plan.faults.begin(), plan.faults.end(), f) != plan.faults.end();
  };
  // Runs where every reply arrives keep their stray codes and copies as drawn.
  if (std::none_of(std::begin(kRepliesGoMissing), std::end(kRepliesGoMissing), has)) return;
  static const uint8_t kReplyCodes[] = {0x06, 0x15, 0x18, 0x04};
  uint8_t& stray = plan.machine.adapter.glitchByte;
  if (has(SoakFault::Glitch) && std::find(std::begin(kReplyCodes), std::end(kReplyCodes), stray) != std::end(kReplyCodes))
    stray = 0x55;
  if (has(SoakFault::DoubledReply)) {
    plan.machine.adapter.doubledReplyAtBlock = 0;
    // The fault leaves the list as well as the adapter, so this plan reports one fault fewer than
    // was drawn.
    plan.faults.erase(std::remove(plan.faults.begin(), plan.faults.end(), SoakFault::DoubledReply), plan.faults.end());
  }
}

}  // namespace

// The order of the draws below is part of the plan's format: changing it gives every seed a
// different run.
SoakPlan planRun(uint64_t seed) {
  Draw d(seed);
  SoakPlan plan;
  plan.seed = seed;
  plan.machine = testsupport::defaultMachine();
  plan.machine.loader = d.chance(50) ? sim::LoaderKind::IgnoresNumbers : sim::LoaderKind::DropsRepeats;
  // 20% of runs delay each reply by 100–5000 us; the rest keep the default machine's delay.
  if (d.chance(20)) plan.machine.flashWriteDelayUs = static_cast<uint32_t>(d.between(100, 5000));
  plan.baudIndex = static_cast<int>(d.between(0, 7));
  static const uint32_t kLatencyTimersMs[] = {0, 1, 4, 16};
  plan.machine.adapter.latencyTimerMs = d.oneOf(kLatencyTimersMs);

  plan.package.image.resize(imageSize(d));
  d.fill(plan.package.image);
  pickIdentities(d, plan);

  // Weighted as 20% no fault, 40% one, 20% two and 20% three.
  static const int kFaultCounts[] = {0, 0, 1, 1, 1, 1, 2, 2, 3, 3};
  const int faults = d.oneOf(kFaultCounts);
  // Ends because the block-fault kinds are always accepted, so a refused draw is simply followed
  // by another.
  while (static_cast<int>(plan.faults.size()) < faults) {
    const SoakFault fault = drawFault(d);
    if (applyFault(d, plan, fault)) plan.faults.push_back(fault);
  }
  keepStrayCodesFromStandingInForReplies(plan);
  // Two answers are queued, each Yes 70% of the time, consumed in the order the questions come.
  for (int i = 0; i < 2; ++i) plan.boxAnswers.push_back(d.chance(70) ? kIdYes : kIdNo);
  // 15% of runs click stop somewhere from 0 to 125% of the expected run time, so a click may also
  // land after the run ends.
  if (d.chance(15)) plan.stopClickUs = d.between(0, expectedRunUs(plan) * 5 / 4);
  return plan;
}

const char* soakFaultName(SoakFault fault) {
  // Names follow the enum's order; any index past the table, Count included, gives "?".
  static const char* const kNames[] = {"lostFrame", "lostReply", "lateReply", "garbledReply", "duplicateReply",
                                       "nak",       "noReply",   "cancel",    "eot",          "unplug",
                                       "unplugReplug", "stray",  "handshake", "identity",     "doubledReply",
                                       "glitch",    "heldReply"};
  const auto index = static_cast<size_t>(fault);
  return index < std::size(kNames) ? kNames[index] : "?";
}

// Lists only the parts that differ from a plain run, in a fixed order, so two reports can be
// compared line by line.
std::string describe(const SoakPlan& plan) {
  std::ostringstream out;
  const sim::MachineFaults& f = plan.machine.faults;
  const sim::AdapterConfig& a = plan.machine.adapter;
  out << "image " << plan.package.image.size() << " bytes, baud index " << plan.baudIndex << ", loader "
      << (plan.machine.loader == sim::LoaderKind::DropsRepeats ? "dropsRepeats" : "ignoresNumbers")
      << ", latency timer " << a.latencyTimerMs << " ms";
  if (plan.machine.flashWriteDelayUs != 0) out << ", reply delay " << plan.machine.flashWriteDelayUs << " us";
  if (a.doubledReplyAtBlock != 0) out << ", reply doubled @" << a.doubledReplyAtBlock << " +" << a.doubledReplyMs << " ms";
  // int{} prints the byte as a number instead of as a character.
  if (a.glitchAtBlock != 0) out << ", glitch " << int{a.glitchByte} << " @" << a.glitchAtBlock << " +" << a.glitchAfterUs << " us";
  if (a.glitchAtMs != 0) out << ", glitch " << int{a.glitchByte} << " at " << a.glitchAtMs << " ms";
  if (a.heldReplyAtBlock != 0) out << ", reply held @" << a.heldReplyAtBlock << " " << a.heldReplyMs << " ms";
  for (const auto& rule : f.moreBlockFaults) {
    out << ", " << sim::blockFaultName(rule.kind) << "@" << rule.at << "x" << rule.attempts;
    // The late-reply delay is shared, so the same value is printed beside every LateReply rule.
    if (rule.kind == sim::BlockFault::LateReply) out << " (" << f.lateReplyMs << " ms)";
  }
  if (f.unplugOn == sim::UnplugStep::DataBlock) out << ", unplug at block " << f.unplugAt;
  if (f.unplugOn == sim::UnplugStep::Byte) out << ", unplug at byte " << f.unplugAt;
  // For a cable that stays out, this prints a replug after 0 ms.
  if (f.unplugOn != sim::UnplugStep::None) out << " replug after " << f.replugAfterMs << " ms";
  if (!f.strayBytes.empty()) out << ", " << f.strayBytes.size() << " stray bytes";
  if (f.handshake != sim::HandshakeFault::None) out << ", handshake fault x" << f.handshakeAttempts;
  if (f.identity != sim::IdentityFault::None) out << ", identity fault x" << f.identityAttempts;
  if (plan.stopClickUs) out << ", stop click at " << *plan.stopClickUs << " us";
  if (plan.productionTitle) out << ", production title";
  return out.str();
}

}  // namespace veltrin::soak
