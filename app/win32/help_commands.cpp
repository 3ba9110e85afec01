#include "app/win32/help_commands.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "app/win32/app_texts.h"
#include "app/win32/window_ids.h"
#include "app/service_page.h"
#include "app/win32/program_files.h"
#include "app/win32/settings_file.h"
#include "res/resource_ids.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/gbk_text.h"
#include "ui/message_box.h"

namespace veltrin::app {

namespace {

constexpr unsigned kMbOk = MB_OK;

// Starts the program at `programPath` (a full path) with one argument, in a
// normal window, without waiting for it and without handing it any of our
// handles. The program is named twice, as the application and quoted at the
// head of its command line, so nothing is looked up in the current folder,
// the package's folder or the program's own. A failure is not reported.
void startProgram(const std::wstring& programPath, const std::string& argument) {
  std::wstring line = ui::gbkToWide(quotedCommandLine(ui::wideToGbk(programPath), argument));
  if (!isFullPath(ui::wideToGbk(programPath))) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(programPath.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// The shared Windows folder (not a user's private one on a terminal server).
std::wstring windowsDirectory() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring text(folder, length);
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

// A string value (plain or expandable, not expanded) under HKEY_LOCAL_MACHINE;
// anything else is the empty text.
std::string registryText(const wchar_t* key, const wchar_t* valueName) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return {};
  DWORD type = 0;
  DWORD size = 0;
  std::string text;
  if (RegQueryValueExW(handle, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(handle, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
        ERROR_SUCCESS) {
      text = ui::wideToGbk(buffer.data());
    }
  }
  RegCloseKey(handle);
  return text;
}

std::optional<std::string> environmentText(const char* name) {
  const wchar_t* value = _wgetenv(ui::gbkToWide(name).c_str());
  if (value == nullptr) return std::nullopt;
  return ui::wideToGbk(value);
}

}  // namespace

void showHelp() { ui::showMessageBox(kHelpText, kHelpCaption, kMbOk); }

void openServicePage(const std::wstring& settingsPath) {
  SettingsFileProfile settings(settingsPath);
  const auto host = chosenServiceHost(environmentText(kServiceHostVariable), settings.read(kHelpSection, kServiceHostKey));
  const std::wstring folder = windowsDirectory();
  if (folder.empty()) return;
  startProgram(folder + L"\\" + ui::gbkToWide(kServiceBrowser), serviceAddress(host));
}

// A registered path that is not a full path is taken as not registered: it
// would be looked up in the current folder.
void startSystemInformation() {
  std::string path = registryText(L"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", L"PATH");
  if (!isFullPath(path)) path.clear();
  if (path.empty()) {
    const std::string folder = registryText(L"SOFTWARE\\Microsoft\\Shared Tools Location", L"MSINFO");
    if (!isFullPath(folder + kSystemInfoExe) || !fileExists(ui::gbkToWide(folder + kSystemInfoExe))) {
      ui::showMessageBox(kFileNotFound, kErrorCaption, MB_OK | MB_ICONERROR);
      if (folder.empty()) ui::showMessageBox(kRegistryEntryNotFound, kErrorCaption, MB_OK | MB_ICONERROR);
      return;
    }
    path = folder + kSystemInfoExe;
  }
  startProgram(ui::gbkToWide(path), "");
}

void showAboutBox(HINSTANCE instance, HWND owner, const std::string& title) {
  ui::Dialog box;
  box.runModal(instance, IDD_ABOUT, owner, [&title](ui::Dialog& dialog) {
    ui::Control titleLine;
    titleLine.attach(dialog.handle(), IDC_ABOUT_TITLE);
    titleLine.setText(title);
    ui::PushButton ok;
    ok.attach(dialog.handle(), IDC_ABOUT_OK);
    ok.onClick(dialog, [&dialog] { dialog.requestClose(); });
    ui::PushButton systemInformation;
    systemInformation.attach(dialog.handle(), IDC_ABOUT_SYSINFO);
    systemInformation.onClick(dialog, [] { startSystemInformation(); });
    // Esc asks for the close like the caption bar's close box.
    dialog.onCommand(IDCANCEL, [&dialog] { dialog.requestClose(); });
  });
}

}  // namespace veltrin::app
