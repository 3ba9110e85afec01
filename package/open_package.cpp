#include "package/open_package.h"

#include <optional>
#include <string>
#include <utility>

#include "package/ed25519.h"
#include "package/package_key.h"
#include "package/package_trust.h"
#include "package/package_texts.h"
#include "package/package_reader.h"

namespace veltrin {

namespace {

// The beep when a package has loaded.
inline constexpr uint32_t kLoadedBeepHz = 1000;
inline constexpr uint32_t kLoadedBeepMs = 500;

void showError(Host& host, const char* boxText) {
  host.setText(kMessagePanel, kMsgReadFailed);
  host.messageBox(boxText, host.windowTitle(), kMbOk | kMbIconError);
}

// Sets a read-only field and moves its caret to the end, so the tail of a
// long text is in view.
void showAtEnd(Host& host, ControlId id, const std::string& text) {
  host.setText(id, text);
  host.appendText(id, "");
}

// A connection, model check or upgrade is going on: the flag is up, or a
// run button reads "停止". Opening a package then would take the run's
// buttons away from it (a load disables them), so it is refused outright.
bool runInProgress(Session& session) {
  return session.state.running == 1 || session.host.text(kUpgradeButton) == kRunButtonStopCaption ||
         session.host.text(kModelCheckButton) == kRunButtonStopCaption;
}

// The policy's verdict on the file's bytes; not enforced without a policy.
TrustVerdict judge(const PackageTrustPolicy* trust, const std::string& path, const Bytes& data) {
  if (trust == nullptr) return {TrustOutcome::kNotEnforced, "", ""};
  const TrustedKeys keys = readTrustedKeys(trust->keysFolder);
  if (keys.unusable.empty() && !keys.enforced) return {TrustOutcome::kNotEnforced, "", ""};
  return judgePackage(keys, readDetachedSignature(trust->fileSystemPath(path)), sha512(data.data(), data.size()));
}

void showSigner(Host& host, const std::string& signer) {
  host.setText(kFileInfoGroup, kFileInfoCaption + (kSignerLead + signer) + kSignerEnd);
}

}  // namespace

void openPackage(Session& session, const PackageTrustPolicy* trust) {
  Host& host = session.host;
  ProgramState& state = session.state;
  if (runInProgress(session)) return;

  const std::optional<std::string> path = host.chooseOpenFile();
  if (!path) return;  // cancelling changes nothing
  // The dialog dispatches messages: F8 may have started a run meanwhile.
  if (runInProgress(session)) return;

  // From here on the previous package is gone from view; its image stays
  // until a later load succeeds, unused while the flag is 0.
  state.packageLoaded = 0;
  host.enable(kUpgradeButton, false);
  host.enable(kModelCheckButton, false);
  host.setText(kMessagePanel, kMsgCheckingFile);
  for (ControlId id : {kFileProgramNumber, kFileHardwareVersion, kFileSoftwareVersion, kFilePath}) {
    host.setText(id, "");
  }
  if (trust != nullptr) host.setText(kFileInfoGroup, kFileInfoCaption);

  // A file that cannot be opened with sharing denied, or read, arrives empty.
  Bytes data = host.readFileExclusive(*path);
  state.companyCode = kCompanyCode;
  // Under the policy a package is judged before any of its content is parsed;
  // a file that could not be read is refused as damaged below.
  const TrustVerdict verdict = data.empty() ? TrustVerdict{TrustOutcome::kNotEnforced, "", ""} : judge(trust, *path, data);
  if (refused(verdict)) {
    const char* text = verdict.outcome == TrustOutcome::kUnsigned ? kMsgUnsigned : kMsgSignatureInvalid;
    host.setText(kMessagePanel, text);
    host.messageBox(text, host.windowTitle(), kMbOk | kMbIconError);
    return;
  }
  LoadResult result = loadPackage(std::move(data), packageKey());
  if (result.outcome == LoadOutcome::kIllegalOrDamaged) {
    showError(host, kMsgIllegalOrDamaged);
    return;
  }
  if (result.outcome == LoadOutcome::kFormatError) {
    showError(host, kMsgFormatError);
    return;
  }

  PackageRecord& record = result.record;
  record.filePath = *path;
  showAtEnd(host, kFilePath, record.filePath);
  showAtEnd(host, kFileProgramNumber, record.programNumber);
  showAtEnd(host, kFileHardwareVersion, record.hardwareVersion);
  showAtEnd(host, kFileSoftwareVersion, record.softwareVersion);
  if (verdict.outcome == TrustOutcome::kTrusted) showSigner(host, verdict.signer);
  const std::string imageDigest = sha256Hex(record.image.data(), record.image.size());
  state.package = std::move(record);
  state.packageLoaded = 1;
  host.enable(kUpgradeButton, true);
  host.enable(kModelCheckButton, true);
  host.focus(kUpgradeButton);
  host.setText(kMessagePanel, kMsgReadSucceeded);
  host.appendText(kMessagePanel, kImageDigestLead + imageDigest);
  host.beep(kLoadedBeepHz, kLoadedBeepMs);
}

}  // namespace veltrin
