#include "upgrade/upgrade_run.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "core/baud_rates.h"
#include "link/frame.h"
#include "link/transport.h"
#include "upgrade/data_frame.h"
#include "upgrade/number_text.h"
#include "upgrade/reply_timing.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin {
namespace {

using namespace upgrade_texts;
using namespace upgrade_codes;
using namespace upgrade_limits;

bool isRunning(const Session& s) { return s.state.running == 1; }

uint32_t writeByte(Session& s, uint8_t byte) { return writeBlock(s, Bytes{byte}); }

// The marker counts only as the title's last 8 bytes.
bool hasProductionMarker(const std::string& title) {
  const std::string marker = kProductionMarker;
  return title.size() >= marker.size() &&
         title.compare(title.size() - marker.size(), marker.size(), marker) == 0;
}

// A refusal: the panel shows why, the hardware and model mismatches also in
// an error box, and the machine is told to leave its upgrade mode.
bool refuse(Session& s, const char* message, bool withBox) {
  s.host.setText(kMessagePanel, message);
  if (withBox) s.host.messageBox(message, s.host.windowTitle(), kMbOk | kMbIconError);
  writeByte(s, kCancel);
  return false;
}

bool ask(Session& s, const char* question) {
  return s.host.messageBox(question, s.host.windowTitle(), kMbYesNo | kMbIconExclamation) == kIdYes;
}

RunOutcome failWithBox(Session& s, const char* panel, const char* box, RunOutcome outcome) {
  s.host.setText(kMessagePanel, panel);
  s.host.messageBox(box, s.host.windowTitle(), kMbOk | kMbIconError);
  return outcome;
}

RunOutcome communicationFailed(Session& s) {
  return failWithBox(s, kCommunicationFailed, kCommunicationFailed, RunOutcome::CommunicationFailed);
}

RunOutcome deviceLost(Session& s) {
  return failWithBox(s, kDeviceLostPanel, kDeviceLostBox, RunOutcome::DeviceLost);
}

struct Identity {
  std::string programNumber;
  std::string hardwareVersion;
  std::string softwareVersion;
};

// The compatibility checks; true when the run may go on.
bool passChecks(Session& s, const PackageRecord& package, const Identity& machine) {
  if (machine.programNumber == kUpgradeToolProgram) return true;
  const bool marked = hasProductionMarker(s.host.windowTitle());

  if (machine.hardwareVersion != package.hardwareVersion && isRunning(s))
    return refuse(s, kHardwareMismatch, true);
  if (machine.programNumber != package.programNumber && !marked && isRunning(s))
    return refuse(s, kModelMismatch, true);
  if (machine.softwareVersion == package.softwareVersion && !marked && isRunning(s) &&
      !ask(s, kSameVersionQuestion))
    return refuse(s, kSameVersionCancelled, false);
  const double newer = leadingNumber(machine.softwareVersion) - leadingNumber(package.softwareVersion);
  if (newer > kOlderVersionThreshold && !marked && isRunning(s) && !ask(s, kOlderVersionQuestion))
    return refuse(s, kOlderVersionCancelled, false);
  return true;
}

void showTransferStarted(Session& s) {
  s.host.setProgress(0);
  s.host.show(kProgressBar, true);
  s.host.show(kPercentLabel, true);
  s.host.setText(kPercentLabel, std::to_string(s.host.progress()));
  s.host.stopClock();
  s.host.setStatusPart(kClockStatusPart, "");
}

// Answers the machine's identity requests until it sends 'C' or stays silent
// for 2000 ms after the last arming, within 10 s in all. `startTick` is taken
// when the transfer may begin. A stop is noticed only afterwards.
RunOutcome exchangeIdentity(Session& s, const PackageRecord& package, uint32_t& startTick) {
  const Bytes programFrame = buildFrame(toBytes(package.programNumber));
  const Bytes hardwareFrame = buildFrame(toBytes(package.hardwareVersion));
  const Bytes softwareFrame = buildFrame(toBytes(package.softwareVersion));

  uint32_t lastWrite = 0;
  const uint64_t limitUs = s.host.microseconds() + uint64_t{kIdentityExchangeLimitMs} * 1000;
  s.host.armReplyTimer(kIdentityReplyTimeoutMs);
  s.state.timedOut = 0;
  while (s.state.timedOut == 0) {
    // A machine that keeps asking would hold the run for ever.
    if (s.host.microseconds() >= limitUs) {
      if (isRunning(s)) return communicationFailed(s);
      break;  // stopped: the top of the block loop ends the run
    }
    s.host.pumpWait(kPollWaitUs);
    const Bytes reply = readBytes(s, 1);
    const int code = reply.empty() ? -1 : reply[0];
    if (code == kReadyForData) {
      startTick = s.host.tickCount();
      showTransferStarted(s);
      return RunOutcome::Completed;
    }
    const Bytes* answer = code == kAskProgramNumber    ? &programFrame
                          : code == kAskHardwareVersion ? &hardwareFrame
                          : code == kAskSoftwareVersion ? &softwareFrame
                                                        : nullptr;
    if (answer) {
      lastWrite = writeBlock(s, *answer);
      s.host.armReplyTimer(kIdentityReplyTimeoutMs);
    }
    if (lastWrite != 0 && isRunning(s)) return deviceLost(s);
  }
  // The machine never said 'C': the transfer starts all the same.
  startTick = s.host.tickCount();
  return RunOutcome::Completed;
}

void showProgress(Session& s, size_t blockIndex, double blocks) {
  const int position = static_cast<int>(static_cast<double>(blockIndex) * 100.0 / (blocks + 1.0));
  s.host.setProgress(position);
  s.host.setText(kPercentLabel, std::to_string(s.host.progress()) + kPercentSign);
}

RunOutcome stoppedAtTop(Session& s) {
  s.bridge.disconnectBridge(&s.state.descriptor);
  return RunOutcome::Stopped;
}

void complete(Session& s, uint32_t startTick) {
  const uint32_t elapsedMs = s.host.tickCount() - startTick;
  s.host.setProgress(100);
  s.host.appendText(kMessagePanel, std::string(kCompletedPrefix) + trimmedDecimal(elapsedMs / 1000.0) +
                                       kSecondsSuffix);
  const double count = leadingNumber(s.host.text(kCounterField)) + 1.0;
  s.host.setText(kCounterField, trimmedDecimal(count));
  // The machine has the image and the count is raised: nothing is left to
  // stop, and a stop click from now on must not report one.
  s.state.running = 0;
  s.host.pumpWait(kBeforeBeepWaitUs);
  s.host.beep(kBeepHz, kBeepMs);
  s.host.show(kProgressBar, false);
  s.host.show(kPercentLabel, false);
  s.host.startClock();
}

enum class Reply { kAck, kNak, kSilent, kStopped, kRefused, kUnasked };

bool isReplyCode(uint8_t b) { return b == kAck || b == kNak || b == kTooLongForChip || b == kChecksumError; }

// One slice of the wait for a data frame's reply; a stop ends it. kRefused
// when the machine refused the image (already reported); kUnasked when a
// reply code came before the frame could be through the line. Bytes that
// are no reply code are passed over.
Reply awaitReplySlice(Session& s, ReplyTiming& timing) {
  s.host.armReplyTimer(kReplySliceMs);
  s.state.timedOut = 0;
  while (isRunning(s) && s.state.timedOut == 0) {
    s.host.pumpWait(kPollWaitUs);
    const Bytes reply = readBytes(s, 1);
    if (reply.empty() || !isReplyCode(reply[0])) continue;
    const uint64_t seenUs = s.host.microseconds();
    if (!timing.canAnswerLastFrame(seenUs)) return isRunning(s) ? Reply::kUnasked : Reply::kStopped;
    timing.replied(seenUs);
    const uint8_t code = reply[0];
    if (code == kAck) return Reply::kAck;
    if (code == kNak) return Reply::kNak;
    if (!isRunning(s)) return Reply::kStopped;
    if (code == kTooLongForChip) {
      failWithBox(s, kChipCapacityPanel, kRefusedByMachineBox, RunOutcome::RefusedByMachine);
    } else {
      failWithBox(s, kChecksumPanel, kRefusedByMachineBox, RunOutcome::RefusedByMachine);
    }
    return Reply::kRefused;
  }
  return isRunning(s) ? Reply::kSilent : Reply::kStopped;
}

// Reads what arrived since the last reply, without waiting. A reply code
// among it means the machine answered more often than it was asked.
bool unaskedReplyWaiting(Session& s) {
  for (int i = 0; i < kMaxPendingReads; ++i) {
    const Bytes pending = readPending(s, kPendingReadBytes);
    if (std::any_of(pending.begin(), pending.end(), isReplyCode)) return true;
    if (pending.size() < static_cast<size_t>(kPendingReadBytes)) return false;
  }
  return false;
}

// After the last reply: the output has left, then the line stays silent for
// longer than any reply of this run took. Any byte means a reply is still
// owed: some frame was credited with another frame's reply.
Reply lineStaysQuiet(Session& s, const ReplyTiming& timing) {
  if (drainOutput(s) != 0) return isRunning(s) ? Reply::kRefused : Reply::kStopped;
  const uint64_t endUs = s.host.microseconds() + timing.quietBeforeEndUs();
  while (isRunning(s) && s.host.microseconds() < endUs) {
    s.host.pumpWait(kPollWaitUs);
    if (!readBytes(s, 1).empty()) return Reply::kUnasked;
  }
  return isRunning(s) ? Reply::kAck : Reply::kStopped;
}

struct TransferCounts {
  size_t blockIndex = 0;  // blocks the machine acknowledged
  uint8_t blockNumber = 0;
  int32_t consecutiveFailures = 0;
  int32_t totalFailures = 0;
};

bool limitReached(const Session& s, const TransferCounts& c) {
  return c.consecutiveFailures > kMaxConsecutiveFailures ||
         (c.totalFailures > kMaxTotalFailures && isRunning(s));
}

// Sends the image block by block, one frame in flight. Only a reply moves
// the transfer: an ACK to the next block, a NAK to the same bytes under the
// next block number. A frame is never sent again after silence, since the
// machine may have taken it and only its reply be late or lost; silence that
// outlasts the limits fails the run instead. Every frame is owed exactly
// one reply: a reply code too early for its frame, or waiting before the
// next frame, fails the run, as the replies can no longer be matched.
RunOutcome transferBlocks(Session& s, const Bytes& image, RunReport& report, ReplyTiming& timing) {
  const double blocks = static_cast<double>(image.size()) / static_cast<double>(kBlockSize);
  s.host.appendText(kMessagePanel, kUpdating);
  TransferCounts c;

  for (;;) {
    if (!isRunning(s)) return stoppedAtTop(s);
    s.host.pumpWait(kPollWaitUs);
    ++c.blockNumber;
    const Bytes frame = buildDataFrame(image, c.blockIndex, c.blockNumber);
    showProgress(s, c.blockIndex, blocks);
    if (unaskedReplyWaiting(s) && isRunning(s)) return communicationFailed(s);
    const uint64_t writeStartUs = s.host.microseconds();
    if (writeBlock(s, frame) != 0 && isRunning(s)) return deviceLost(s);
    timing.written(frame.size(), writeStartUs);

    // Each frame has its own reply window; a reply that comes within it is
    // no failure of the run, however late.
    Reply reply = awaitReplySlice(s, timing);
    for (uint32_t silent = 1; reply == Reply::kSilent; ++silent) {
      if (silent >= kReplyWindowSlices) return communicationFailed(s);
      reply = awaitReplySlice(s, timing);
    }
    if (reply == Reply::kRefused) return RunOutcome::RefusedByMachine;
    if (reply == Reply::kUnasked) return communicationFailed(s);
    if (reply == Reply::kStopped) continue;

    if (reply == Reply::kAck) {
      c.consecutiveFailures = 0;
      ++c.blockIndex;
    } else {
      ++c.consecutiveFailures;
      ++c.totalFailures;
    }
    if (limitReached(s, c)) return communicationFailed(s);
    if (reply == Reply::kNak) ++report.framesResent;

    if (static_cast<double>(c.blockIndex) - blocks >= -kEndTolerance) {
      const Reply quiet = lineStaysQuiet(s, timing);
      if (quiet == Reply::kStopped) return stoppedAtTop(s);
      if (quiet == Reply::kRefused) return deviceLost(s);
      if (quiet == Reply::kUnasked) return communicationFailed(s);
      return RunOutcome::Completed;
    }
  }
}

RunOutcome run(Session& s, const PackageRecord& package, RunReport& report) {
  if (package.image.empty()) return RunOutcome::Refused;

  const Identity machine{s.host.text(kMachineProgramNumber), s.host.text(kMachineHardwareVersion),
                         s.host.text(kMachineSoftwareVersion)};
  if (!passChecks(s, package, machine)) return RunOutcome::Refused;
  // A stop while a question was up: the machine has not been asked to enter
  // its loader, and must not be.
  if (!isRunning(s)) return RunOutcome::Stopped;

  s.host.appendText(kMessagePanel, kStarting);
  s.host.enable(kUpgradeButton, false);
  s.host.enable(kModelCheckButton, false);
  if (writeByte(s, kStartRequest) != 0 && isRunning(s)) return deviceLost(s);

  uint32_t startTick = 0;
  const RunOutcome identity = exchangeIdentity(s, package, startTick);
  if (identity != RunOutcome::Completed) return identity;
  ReplyTiming timing(baudRateAt(s.host.baudIndex()));
  const RunOutcome transfer = transferBlocks(s, package.image, report, timing);
  report.replyLatencyMs = timing.medianDelayMs();
  if (transfer != RunOutcome::Completed) return transfer;

  // The machine says nothing to the end marker: its write is the last thing
  // the run can know went out, so a failed one is a lost device.
  const uint32_t endWrite = writeBlock(s, Bytes(std::begin(kEndMarker), std::end(kEndMarker)));
  if (endWrite != 0 && isRunning(s)) return deviceLost(s);
  // A write returns once the system has the bytes: only a drained marker has
  // reached the machine (a cable pulled meanwhile fails the drain).
  if (drainOutput(s) != 0 && isRunning(s)) return deviceLost(s);
  if (!isRunning(s)) return stoppedAtTop(s);
  complete(s, startTick);
  return RunOutcome::Completed;
}

}  // namespace

RunReport runUpgrade(Session& session, const PackageRecord& package) {
  RunReport report;
  report.outcome = run(session, package, report);
  return report;
}

}  // namespace veltrin
