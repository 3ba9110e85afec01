#include "package/open_package.h"

#include <optional>
#include <string>
#include <utility>

#include "package/package_key.h"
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

}  // namespace

void openPackage(Session& session) {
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

  // A file that cannot be opened with sharing denied, or read, arrives empty.
  Bytes data = host.readFileExclusive(*path);
  state.companyCode = kCompanyCode;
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
  state.package = std::move(record);
  state.packageLoaded = 1;
  host.enable(kUpgradeButton, true);
  host.enable(kModelCheckButton, true);
  host.focus(kUpgradeButton);
  host.setText(kMessagePanel, kMsgReadSucceeded);
  host.beep(kLoadedBeepHz, kLoadedBeepMs);
}

}  // namespace veltrin
