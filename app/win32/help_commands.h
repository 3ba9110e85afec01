#pragma once
// The help menu: operating instructions, service page, about box.
#include <windows.h>

#include <string>

namespace veltrin::app {

void showHelp();
// The service host is looked up at every use, so an edit of cfg.ini
// counts without a restart.
void openServicePage(const std::wstring& settingsPath);
// Modal, owned by `owner`; shows `title` in place of the placeholder.
void showAboutBox(HINSTANCE instance, HWND owner, const std::string& title);
// The about box's "系统信息" button.
void startSystemInformation();

}  // namespace veltrin::app
