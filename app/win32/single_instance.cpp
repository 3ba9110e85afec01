/*
 * Keeps one running copy per instance name built from the window title. The first copy to create a
 * named mutex of that name keeps it open and tags its main window with a window property of the
 * same name. Any later copy searches the top-level windows for that tag, restores and raises the
 * tagged window, then ends itself.
 */
#include "app/win32/single_instance.h"

#include "app/instance_name.h"
#include "ui/gbk_text.h"

namespace veltrin::app {

namespace {
// Any non-null handle value would serve as the tag, but the search compares against this exact
// value, so the setter and the search must share it.
const HANDLE kInstanceMark = reinterpret_cast<HANDLE>(1);

void activateFirstCopy(const std::wstring& name) {
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window != nullptr;
       window = GetWindow(window, GW_HWNDNEXT)) {
    if (GetPropW(window, name.c_str()) != kInstanceMark) continue;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return;
  }
}
}  // namespace

void ensureSingleInstance(HWND window, const std::string& title) {
  const std::wstring name = ui::gbkToWide(instanceName(title));
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  // When another copy already made the mutex, CreateMutexW still returns a handle and sets
  // ERROR_ALREADY_EXISTS. Any other result, including a failed creation, takes the first-copy
  // path.
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    SetPropW(window, name.c_str(), kInstanceMark);
    return;  // the handle stays open until the process ends
  }
  activateFirstCopy(name);
  if (mutex != nullptr) CloseHandle(mutex);
  ExitProcess(0);
}

}  // namespace veltrin::app
