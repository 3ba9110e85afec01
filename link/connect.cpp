#include "link/connect.h"

#include "link/frame.h"
#include "link/link_texts.h"
#include "link/transport.h"

namespace veltrin {

namespace {

namespace texts = link_texts;
// The handshake's bytes, attempts and waits.
namespace limits {

inline constexpr uint8_t kProbe = 0x7F;            // first handshake step
inline constexpr int32_t kRequestWaitUs = 10;      // yields to the message queue only
inline constexpr int32_t kBeforeBeepWaitUs = 1;
inline constexpr uint32_t kBeepHz = 500;
inline constexpr uint32_t kBeepMs = 500;
inline constexpr int kCodeAttempts = 10;           // second handshake step
inline constexpr int kIdentityAttempts = 4;        // per identity request
// A chattering line is read at most this far before the next probe goes out.
inline constexpr int kMaxDrainedBytes = 64;
// Mode block: 0x01, baud-rate index, 0x00, 0x01.
inline constexpr uint8_t kModeFirst = 0x01;
inline constexpr uint8_t kModeThird = 0x00;
inline constexpr uint8_t kModeFourth = 0x01;
inline constexpr int32_t kModeBlockLength = 4;

}  // namespace limits

struct IdentityRequest {
  uint8_t letter;
  ControlId field;
};
constexpr IdentityRequest kIdentityRequests[3] = {
    {'M', kMachineProgramNumber}, {'P', kMachineHardwareVersion}, {'F', kMachineSoftwareVersion}};

enum class Outcome { Passed, Restart, Stopped, GaveUp };

const char* openFaultText(uint32_t code) {
  if (code == kBridgeNoDevice) return texts::kNoDevice;
  if (code == kBridgeDeviceInUse) return texts::kDeviceNumberTaken;
  return texts::kOtherDeviceError;
}

// One attempt's state: the report flag drops to false after a fault message,
// so the silent retries that follow do not repeat it.
class Connection {
 public:
  explicit Connection(Session& session)
      : session_(session), host_(session.host), state_(session.state), bridge_(session.bridge) {}

  bool run() {
    prepare();
    while (running()) {
      host_.pumpWait(limits::kRequestWaitUs);
      const uint32_t code = bridge_.connectBridge(&state_.descriptor, deviceNumber_);
      bridge_.clearDevBuffer(&state_.descriptor);
      if (code != kBridgeOk && report_ && running()) {
        host_.setText(kMessagePanel, openFaultText(code));
        report_ = false;
      }
      if (code != kBridgeOk || !running()) continue;

      bridge_.setMode(&state_.descriptor, mode_, limits::kModeBlockLength);
      host_.setText(kMessagePanel, texts::kConnecting);
      report_ = true;

      const Outcome outcome = handshakeAndIdentify();
      if (outcome == Outcome::Passed) return succeed();
      if (outcome == Outcome::Stopped || outcome == Outcome::GaveUp) return false;
      // Restart: a write failed; open the bridge again.
    }
    return false;
  }

 private:
  bool running() const { return state_.running == 1; }

  void prepare() {
    host_.enable(kBaudRateList, false);
    host_.enable(kOpenFileButton, false);
    mode_[0] = limits::kModeFirst;
    mode_[1] = static_cast<uint8_t>(host_.baudIndex() & 0xFF);  // no selection (-1) gives 0xFF
    mode_[2] = limits::kModeThird;
    mode_[3] = limits::kModeFourth;
    deviceNumber_ = kDeviceNumber;
    for (const auto& request : kIdentityRequests) host_.setText(request.field, "");
    report_ = true;
    state_.running = 1;
  }

  Outcome handshakeAndIdentify() {
    probe();
    const Outcome code = exchangeCode();
    if (code != Outcome::Passed) return code;
    for (const auto& request : kIdentityRequests) {
      const Outcome identity = requestIdentity(request);
      if (identity != Outcome::Passed) return identity;
    }
    return Outcome::Passed;
  }

  bool isCompanyCode(const Bytes& reply) const { return textUpToZero(reply) == state_.companyCode; }
  int32_t codeLength() const { return static_cast<int32_t>(state_.companyCode.size()); }

  // First step: 0x7F until the machine answers with the code; no limit.
  // Each probe starts on an empty buffer: a stray byte from the machine's
  // power-up, or the tail of an earlier answer, would otherwise shift every
  // later answer and no read of four bytes would ever be the code.
  void probe() {
    while (running()) {
      host_.pumpWait(limits::kRequestWaitUs);
      bridge_.clearDevBuffer(&state_.descriptor);
      const uint32_t written = writeBlock(session_, {limits::kProbe});
      if (written != kBridgeOk && running()) {
        host_.setText(kMessagePanel, texts::kUnpluggedInProbe);
        report_ = false;
        return;
      }
      const Bytes answer = readBytes(session_, codeLength());
      if (isCompanyCode(answer)) return;
      if (!answer.empty()) waitForQuietLine();
    }
  }

  // Reads and drops bytes until the line stays silent for one read. An answer
  // that began with a stray byte has its last byte still on the wire when the
  // read of four returns; cleared before it lands, that byte would start the
  // next read and no later answer would ever line up with the code.
  // Each read lasts at most 20 ms and the window's messages are served
  // between them, so a stop does not wait for a chattering line.
  void waitForQuietLine() {
    for (int i = 0; i < limits::kMaxDrainedBytes && running(); ++i) {
      host_.pumpWait(limits::kRequestWaitUs);
      if (!running() || readBytes(session_, 1).empty()) return;
    }
  }

  // Second step: the code itself, answered with the code, within 10 attempts.
  Outcome exchangeCode() {
    int attempts = 0;
    while (report_) {
      host_.pumpWait(limits::kRequestWaitUs);
      const uint32_t written = writeBlock(session_, toBytes(state_.companyCode));
      if (!running()) return Outcome::Stopped;
      if (written != kBridgeOk) {
        host_.setText(kMessagePanel, texts::kUnplugged);
        report_ = false;
        return Outcome::Restart;
      }
      if (isCompanyCode(readBytes(session_, codeLength()))) {
        host_.appendText(kMessagePanel, texts::kReadingIdentity);
        return Outcome::Passed;
      }
      if (++attempts >= limits::kCodeAttempts && running()) {
        host_.setText(kMessagePanel, texts::kConnectFailed);
        host_.messageBox(texts::kConnectFailed, host_.windowTitle(), kMbOk | kMbIconError);
        return Outcome::GaveUp;
      }
    }
    return Outcome::Restart;
  }

  Outcome requestIdentity(const IdentityRequest& request) {
    int failures = 0;
    while (report_) {
      host_.pumpWait(limits::kRequestWaitUs);
      const uint32_t written = writeBlock(session_, {request.letter});
      if (written != kBridgeOk && running()) {
        host_.setText(kMessagePanel, texts::kUnplugged);
        report_ = false;
        return Outcome::Restart;
      }
      if (!running()) return Outcome::Stopped;
      const Bytes reply = readFrame(session_);
      bridge_.clearDevBuffer(&state_.descriptor);  // before looking at the reply
      if (const auto payload = acceptFrame(reply)) {
        host_.setText(request.field, textUpToZero(*payload));
        return Outcome::Passed;
      }
      if (++failures >= limits::kIdentityAttempts && running()) {
        host_.setText(kMessagePanel, texts::kIdentityFailedPanel);
        host_.messageBox(texts::kIdentityFailedBox, host_.windowTitle(), kMbOk | kMbIconError);
        return Outcome::GaveUp;
      }
    }
    return Outcome::Restart;
  }

  bool succeed() {
    host_.appendText(kMessagePanel, texts::kIdentityRead);
    host_.pumpWait(limits::kBeforeBeepWaitUs);
    host_.beep(limits::kBeepHz, limits::kBeepMs);
    return true;
  }

  Session& session_;
  Host& host_;
  ProgramState& state_;
  const BridgeApi& bridge_;
  uint8_t mode_[4] = {};
  int32_t deviceNumber_ = kDeviceNumber;
  bool report_ = true;
};

}  // namespace

bool connectAndIdentify(Session& session) { return Connection(session).run(); }

}  // namespace veltrin
