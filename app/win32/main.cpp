// VeltrinUpgrade.exe: process start.
#include <windows.h>
#include <commctrl.h>

#include "app/win32/main_window.h"
#include "app/win32/run_hooks.h"
#include "app/win32/shell.h"
#include "app/win32/win32_host.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before anything can load a library: libraries come from System32 and the
  // program's folder only, never from the current folder (which a shortcut
  // may point at a package's folder) or the search path. Looked up rather
  // than imported, so a Windows 7 without the update that added it still
  // starts the program.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    if (auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))) {
      set(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    }
  }
  using namespace veltrin;
  // The program-wide objects; the bridge descriptor starts all zero.
  static app::Shell shell;
  shell.instance = instance;
  static app::Win32Host host(shell);
  static Session session{shell.state, shell.bridge, host};
  app::setSession(session);

  // The status bar and progress bar classes.
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);

  // The main window; the exit sequence normally ends the process first.
  const intptr_t result = app::runMainWindow(shell, host);
  ExitProcess(static_cast<UINT>(result));
}
