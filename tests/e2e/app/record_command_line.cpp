// Stands in for explorer.exe beside the program under test: writes the
// command line it was started with, as UTF-8, to command-line.txt beside
// itself, so a scenario sees what the program would have opened.
#include <windows.h>

#include <string>

#include "core/win32/wide_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring target(self);
  target = target.substr(0, target.find_last_of(L'\\') + 1) + L"command-line.txt";

  const std::wstring line = GetCommandLineW();
  const std::string utf8 = *veltrin::fromWide(line, veltrin::kUtf8CodePage);

  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
