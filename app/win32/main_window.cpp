#include "app/win32/main_window.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/connect_pacing.h"
#include "app/win32/bridge_binding.h"
#include "core/baud_rates.h"
#include "app/win32/help_commands.h"
#include "app/settings.h"
#include "app/win32/program_files.h"
#include "app/win32/remembered_settings.h"
#include "app/win32/single_instance.h"
#include "app/win32/win32_host.h"
#include "app/win32/run_guard.h"
#include "app/win32/run_hooks.h"
#include "package/package_key.h"
#include "res/resource_ids.h"
#include "ui/gbk_text.h"
#include "ui/message_box.h"

namespace veltrin::app {

namespace {

// The window that F8 presses are handed to; set once at start-up.
HWND g_f8Target = nullptr;

// The library's own connect, and the shell whose notice hears of each one.
ConnectBridgeFn g_libraryConnect = nullptr;
Shell* g_noticeShell = nullptr;
// The library's spacing of failed opens, spent in the message-serving wait.
ConnectPacing g_connectPacing;

// The status bar as the library's last answer wants it: two parts for a real
// machine, and a third with the marker, inside the window, for the simulated one.
// The bar is laid out again only when the answer changed: a connect loop
// without a device asks twenty times a second.
void showSimulationPart(Shell& shell) {
  static std::optional<std::string> shown;
  const std::string marker = shell.simulationNotice.statusText();
  if (shown == marker) return;
  shown = marker;
  if (marker.empty()) {
    shell.statusBar.setPartWidths({kStatusPartWidth, kStatusPartWidth});
    return;
  }
  const int company =
      std::max(kNarrowestCompanyPartWidth, shell.statusBar.width() - kNarrowClockPartWidth - kSimulationPartWidth);
  shell.statusBar.setPartWidths({company, kNarrowClockPartWidth, kSimulationPartWidth});
  shell.statusBar.setPartText(kSimulationPart, marker);
}

// Stands in the session's table for the library's connect: a connect after a
// failed one waits out the library's spacing while serving messages, and
// every open connection is asked whether it reaches the simulated machine.
uint32_t connectAndAskIfSimulated(BridgeDescriptor* descriptor, int32_t deviceNumber) {
  const uint32_t code = g_connectPacing.connect(currentSession(), g_libraryConnect, descriptor, deviceNumber);
  g_noticeShell->simulationNotice.connected(code, descriptor);
  showSimulationPart(*g_noticeShell);
  return code;
}

// Runs on the hotkey service's thread for each press: only hands the press
// to the user-interface thread, which owns the timers and the bridge.
void onF8Press(int32_t /*identifier*/) { PostMessageW(g_f8Target, kF8Message, 0, 0); }

void exitSequence(Shell& shell) {
  storeRememberedSettings(shell);
  if (shell.bridge.disconnectBridge != nullptr) shell.bridge.disconnectBridge(&shell.state.descriptor);
  ExitProcess(0);
}

void fail(const std::string& message) {
  ui::showMessageBox(message, kTitle, MB_OK | MB_ICONERROR);
  ExitProcess(0);
}

void checkAndBindBridge(Shell& shell) {
  const std::wstring path = shell.programDirectory + ui::gbkToWide(kBridgeFileName);
  if (!fileExists(path)) fail(kBridgeMissing);
  BridgeBinding binding = bindBridge(path);
  if (!binding.loaded) fail(kBridgeUnloadable);
  if (!binding.missingFunction.empty()) {
    fail(std::string(kBridgeFunctionMissingBefore) + binding.missingFunction + kBridgeFunctionMissingAfter);
  }
  shell.bridge = binding.api;
  shell.simulationNotice = SimulationNotice(binding.isSimulated);
  g_libraryConnect = binding.api.connectBridge;
  g_noticeShell = &shell;
  shell.bridge.connectBridge = &connectAndAskIfSimulated;
}

void initialise(Shell& shell, Host& host, ui::Dialog& window) {
  // Icon, one copy per desktop, title.
  window.setSmallIcon(static_cast<HICON>(
      LoadImageW(shell.instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  ensureSingleInstance(window.handle(), kTitle);
  window.setTitle(kTitle);

  // The window handle stays in shell.mainWindow.
  shell.attachControls();
  shell.state.packageLoaded = 0;

  // Status bar, clock, reply timer.
  shell.statusBar.setPartWidths({kStatusPartWidth, kStatusPartWidth});
  shell.statusBar.setPartText(0, kCompanyName);
  host.startClock();
  shell.replyTimer.start(window, kReplyTimerInitialMs, [&shell] { shell.state.timedOut = 1; });

  // Percent label and progress bar, hidden until a transfer runs.
  shell.percentLabel.setText(kPercentText);
  window.setLabelColours(kPercentLabel, GetSysColor(COLOR_WINDOWTEXT), ui::kTransparentBackground);
  shell.percentLabel.show(false);
  shell.progressBar.setRange(0, 100);
  shell.progressBar.show(false);

  // The baud-rate list, tall enough to show all its entries at once; each
  // entry's item datum is its number.
  for (const uint32_t rate : kBaudRates) shell.baudRate.addEntry(std::to_string(rate), static_cast<int>(rate));
  shell.baudRate.setHeight(shell.baudRate.height() * shell.baudRate.count());

  // Settings and the counter.
  shell.programDirectory = programDirectory();
  shell.settingsPath = shell.programDirectory + ui::gbkToWide(kSettingsFileName);
  loadRememberedSettings(shell);

  // Handlers.
  shell.upgrade.enable(false);
  shell.upgrade.onClick(window, [&shell] { upgradeHook(shell); });
  shell.state.companyCode = kCompanyCode;
  shell.modelCheck.onClick(window, [&shell] { modelCheckHook(shell); });
  shell.openFile.onClick(window, [&shell] { openPackageHook(shell); });
  shell.clear.onClick(window, [&shell] { shell.counter.setText("0"); });
  window.onCommand(IDM_OPEN, [&shell] { openPackageHook(shell); });
  window.onCommand(IDM_EXIT, [&window] { window.requestClose(); });
  window.onCommand(IDM_HELP, [] { showHelp(); });
  window.onCommand(IDM_DOWNLOAD, [&shell] { openServicePage(shell.settingsPath); });
  window.onCommand(IDM_ABOUT, [&shell] {
    showAboutBox(shell.instance, shell.mainWindow.handle(), shell.mainWindow.title());
  });
  // A close during a run is asked about; the exit waits for the run to unwind.
  guardRuns(shell, [&shell] { exitSequence(shell); }, [&shell] { stopRunHook(shell); });
  window.onClose([&shell] { return closeRequested(shell); });
  // A log-off or shutdown ends the process without a close request: the
  // settings are stored when Windows asks and again when the session ends,
  // even when a forced end follows a refusal during a run.
  window.onSessionEnd([&shell] { storeRememberedSettings(shell); });
  window.onSessionEndQuery([&shell] { return sessionMayEnd(shell); });

  // The bridge library must stand beside the program.
  checkAndBindBridge(shell);

  // The open-file dialog.
  shell.openFileDialog.setTitle(kOpenFileTitle);
  shell.openFileDialog.setFilter(kOpenFileFilter);

  // F8 anywhere on the desktop.
  g_f8Target = window.handle();
  window.onMessage(kF8Message, [&shell] { f8Hook(shell); });
  registerF8(&onF8Press, kF8VirtualKey);

  // The bridge descriptor.
  shell.state.descriptor = BridgeDescriptor{kBridgeVendorId, kBridgeProductId, kInitialTimeoutMs, kInitialTimeoutMs, 0};

  // A library set to its simulated machine says so before the first connection.
  shell.simulationNotice.refresh(&shell.state.descriptor);
  showSimulationPart(shell);
}

}  // namespace

intptr_t runMainWindow(Shell& shell, Host& host) {
  return shell.mainWindow.runModal(shell.instance, IDD_MAIN, nullptr,
                                   [&shell, &host](ui::Dialog& window) { initialise(shell, host, window); });
}

}  // namespace veltrin::app
