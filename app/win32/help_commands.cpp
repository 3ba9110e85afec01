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

// Starts a command line in a normal window without waiting for it; handles
// are inherited. A failure is not reported.
void startCommandLine(const std::string& commandLine) {
  std::wstring line = ui::gbkToWide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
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
  SettingsFile settings(settingsPath);
  const auto host = chosenServiceHost(environmentText(kServiceHostVariable), settings.read(kHelpSection, kServiceHostKey));
  startCommandLine(serviceCommandLine(host));
}

void startSystemInformation() {
  std::string path = registryText(L"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", L"PATH");
  if (path.empty()) {
    const std::string folder = registryText(L"SOFTWARE\\Microsoft\\Shared Tools Location", L"MSINFO");
    if (!fileExists(ui::gbkToWide(folder + kSystemInfoExe))) {
      ui::showMessageBox(kFileNotFound, kErrorCaption, MB_OK | MB_ICONERROR);
      if (folder.empty()) ui::showMessageBox(kRegistryEntryNotFound, kErrorCaption, MB_OK | MB_ICONERROR);
      return;
    }
    path = folder + kSystemInfoExe;
  }
  startCommandLine(path);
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
