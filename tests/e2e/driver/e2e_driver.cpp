// e2e_driver.exe: finds the program's windows by title and drives them the
// way a user would, from another process. One command per run:
//
//   find <title> [ms]                 wait until the window exists
//   gone <title> [ms]                 wait until no such window exists
//   text <title> <id>                 a control's text (id 0: the title)
//   wait-text <title> <id> <text> [ms]
//   wait-contains <title> <id> <text> [ms]   until the control's text holds <text>
//   fill-open <title> <path> [ms]     wait for an open-file dialog, type the path, press Open
//   enabled|visible <title> <id>      1 or 0
//   click <title> <id>                a button click (posted)
//   menu <title> <id>                 a menu command (posted)
//   close|sysclose <title>            WM_CLOSE, or the system menu's close
//   combo <title> <id>                selected index, then every entry
//   status <title> <id> <part>        a status bar part's text
//   progress <title> <id>             a progress bar's position
//   box <caption> [ms]                wait for a message box: its text and icon=0|1
//   press <caption> <button> [ms]     press a message box's button (1 OK, 6 Yes, 7 No)
//   press-text <caption> <text> <button> [ms]   the same, on the box with that caption and that text
//                                     (two boxes may share a caption)
//   minimize|restore <title>          minimise or restore the window
//   iconic|foreground <title>         1 or 0
//   kill <title>                      end the window's process
//   hold <file> <ms>                  keep a file open with sharing denied for that long (as another program might)
//   caret <title> <id>                an edit field's caret: selection start, end, first visible character, length
//   end-session <title>               a log-off as Windows does it: query (prints 1 when allowed), end, then the
//                                     process is ended
//   query-end-session <title>         only the question: prints 1 when the session may end, 0 when refused
//
// "main" stands for the program's title, "open" for its open-file dialog's. Texts print as UTF-8 lines; a
// failed command prints why on stderr and exits with 1.
#include <windows.h>
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "core/win32/wide_text.h"

namespace {

const wchar_t kMainTitle[] = L"Veltrin\u5347\u7EA7\u5DE5\u5177v1.1";
const wchar_t kOpenFileTitle[] = L"\u6253\u5F00\u6587\u4EF6";
// The file-name field of the common open dialog: a combo box in newer
// templates (cmb13), an edit control in older ones and in Wine's (edt1).
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
constexpr int kDefaultWaitMs = 15000;
constexpr int kPollMs = 50;

std::wstring resolveTitle(const wchar_t* title) {
  if (std::wcscmp(title, L"main") == 0) return kMainTitle;
  if (std::wcscmp(title, L"open") == 0) return kOpenFileTitle;
  return title;
}

void printLine(const std::wstring& text) {
  const std::string utf8 = *veltrin::fromWide(text, veltrin::kUtf8CodePage);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

int failWith(const char* why) {
  std::fprintf(stderr, "e2e_driver: %s\n", why);
  return 1;
}

// WM_GETTEXT rather than GetWindowText: across processes the latter gives
// an edit control's caption, not its contents.
std::wstring windowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &got);
  text.resize(static_cast<size_t>(got));
  return text;
}

struct Search {
  std::wstring title;
  bool messageBox;  // only visible windows without a menu
  bool withMenu;    // only windows with a menu: the main window, not its boxes
  HWND found;
  std::wstring boxText = {};  // when not empty: only the box with this text
};

std::wstring boxTextOf(HWND box);

BOOL CALLBACK matchTitle(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  if (search->messageBox && (!IsWindowVisible(window) || GetMenu(window) != nullptr)) return TRUE;
  if (search->withMenu && GetMenu(window) == nullptr) return TRUE;
  if (windowText(window) != search->title) return TRUE;
  if (!search->boxText.empty() && boxTextOf(window) != search->boxText) return TRUE;
  search->found = window;
  return FALSE;
}

// A message box may carry the main window's title: `messageBox` tells them
// apart (the main window has a menu, a box has none).
HWND findWindow(const std::wstring& title, bool messageBox = false, bool withMenu = false) {
  Search search{title, messageBox, withMenu, nullptr};
  EnumWindows(&matchTitle, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND waitWindow(const std::wstring& title, int timeoutMs, bool messageBox = false) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = findWindow(title, messageBox)) return window;
    if (static_cast<int>(GetTickCount() - start) >= timeoutMs) return nullptr;
    Sleep(kPollMs);
  }
}

int number(const wchar_t* text) { return static_cast<int>(std::wcstol(text, nullptr, 0)); }

std::wstring comboEntry(HWND combo, int index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// SB_GETTEXTW writes into the caller's buffer, which must live in the target.
bool statusText(HWND bar, int part, std::wstring& text) {
  DWORD processId = 0;
  GetWindowThreadProcessId(bar, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) return false;
  const LRESULT info = SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
  const size_t length = LOWORD(info);
  const size_t bytes = (length + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  bool ok = false;
  if (remote != nullptr) {
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(remote));
    std::vector<wchar_t> local(length + 1, L'\0');
    SIZE_T got = 0;
    ok = ReadProcessMemory(process, remote, local.data(), bytes, &got) != FALSE;
    text.assign(local.data(), length);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return ok;
}

struct BoxParts {
  std::wstring text;
  bool icon = false;
};

BOOL CALLBACK collectBoxPart(HWND child, LPARAM lParam) {
  auto* parts = reinterpret_cast<BoxParts*>(lParam);
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (_wcsicmp(className, L"Static") != 0) return TRUE;
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  if ((style & SS_TYPEMASK) == SS_ICON) {
    if (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) parts->icon = true;
    return TRUE;
  }
  const std::wstring text = windowText(child);
  if (GetDlgCtrlID(child) == 0xFFFF || text.size() > parts->text.size()) parts->text = text;
  return TRUE;
}

std::wstring boxTextOf(HWND box) {
  BoxParts parts;
  EnumChildWindows(box, &collectBoxPart, reinterpret_cast<LPARAM>(&parts));
  return parts.text;
}

int run(int argc, wchar_t** argv) {
  if (argc < 3) return failWith("usage: e2e_driver <command> <title> [arguments]");
  const std::wstring command = argv[1];
  const std::wstring title = resolveTitle(argv[2]);
  auto arg = [&](int i, int fallback) { return argc > i ? number(argv[i]) : fallback; };

  if (command == L"hold") {
    HANDLE file = CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return failWith("cannot open the file");
    printLine(L"held");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(arg(3, kDefaultWaitMs)));
    CloseHandle(file);
    return 0;
  }
  if (command == L"find") return waitWindow(title, arg(3, kDefaultWaitMs)) ? 0 : failWith("no such window");
  if (command == L"gone") {
    const DWORD start = GetTickCount();
    while (findWindow(title) != nullptr) {
      if (static_cast<int>(GetTickCount() - start) >= arg(3, kDefaultWaitMs)) return failWith("window still there");
      Sleep(kPollMs);
    }
    return 0;
  }
  if (command == L"press-text") {
    if (argc < 5) return failWith("press-text needs the text and the button");
    const DWORD start = GetTickCount();
    for (;;) {
      Search search{title, true, false, nullptr, argv[3]};
      EnumWindows(&matchTitle, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) {
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(number(argv[4]), BN_CLICKED), 0);
        return 0;
      }
      if (static_cast<int>(GetTickCount() - start) >= arg(5, kDefaultWaitMs)) {
        return failWith("no message box with that caption and text");
      }
      Sleep(kPollMs);
    }
  }
  if (command == L"box" || command == L"press") {
    const int timeoutMs = command == L"box" ? arg(3, kDefaultWaitMs) : arg(4, kDefaultWaitMs);
    HWND box = waitWindow(title, timeoutMs, true);
    if (box == nullptr) return failWith("no message box with that caption");
    if (command == L"press") {
      const int button = arg(3, IDOK);
      HWND item = GetDlgItem(box, button);
      if (item != nullptr) {
        PostMessageW(item, BM_CLICK, 0, 0);
      } else {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      }
      return 0;
    }
    BoxParts parts;
    EnumChildWindows(box, &collectBoxPart, reinterpret_cast<LPARAM>(&parts));
    printLine(parts.text);
    printLine(parts.icon ? L"icon=1" : L"icon=0");
    return 0;
  }

  if (command == L"fill-open") {
    if (argc < 4) return failWith("fill-open needs the path");
    HWND dialog = waitWindow(title, arg(4, kDefaultWaitMs));
    if (dialog == nullptr) return failWith("no open-file dialog");
    HWND field = GetDlgItem(dialog, kFileNameCombo);
    if (field == nullptr) field = GetDlgItem(dialog, kFileNameEdit);
    if (field == nullptr) return failWith("the dialog has no file-name field");
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]), SMTO_ABORTIFHUNG, 5000, &ignored);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return 0;
  }

  // While a question is up, "main" still means the window with the menu.
  HWND window = findWindow(title, false, std::wcscmp(argv[2], L"main") == 0);
  if (window == nullptr) return failWith("no such window");
  const int id = arg(3, 0);
  if (command == L"menu") {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return 0;
  }
  HWND item = id == 0 ? window : GetDlgItem(window, id);
  if (item == nullptr) return failWith("no such control");

  if (command == L"text") {
    printLine(windowText(item));
  } else if (command == L"wait-text") {
    if (argc < 5) return failWith("wait-text needs the expected text");
    const std::wstring expected = argv[4];
    const DWORD start = GetTickCount();
    while (windowText(item) != expected) {
      if (static_cast<int>(GetTickCount() - start) >= arg(5, kDefaultWaitMs)) {
        printLine(windowText(item));
        return failWith("text did not appear");
      }
      Sleep(kPollMs);
    }
  } else if (command == L"wait-contains") {
    if (argc < 5) return failWith("wait-contains needs the expected text");
    const DWORD start = GetTickCount();
    while (windowText(item).find(argv[4]) == std::wstring::npos) {
      if (static_cast<int>(GetTickCount() - start) >= arg(5, kDefaultWaitMs)) {
        printLine(windowText(item));
        return failWith("text did not appear");
      }
      Sleep(kPollMs);
    }
  } else if (command == L"enabled") {
    printLine(IsWindowEnabled(item) ? L"1" : L"0");
  } else if (command == L"visible") {
    printLine(IsWindowVisible(item) ? L"1" : L"0");
  } else if (command == L"click") {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
  } else if (command == L"close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (command == L"sysclose") {
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (command == L"combo") {
    printLine(std::to_wstring(SendMessageW(item, CB_GETCURSEL, 0, 0)));
    const LRESULT count = SendMessageW(item, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) printLine(comboEntry(item, i));
  } else if (command == L"status") {
    std::wstring text;
    if (!statusText(item, arg(4, 0), text)) return failWith("cannot read the status bar");
    printLine(text);
  } else if (command == L"progress") {
    printLine(std::to_wstring(SendMessageW(item, PBM_GETPOS, 0, 0)));
  } else if (command == L"minimize") {
    ShowWindow(window, SW_MINIMIZE);
  } else if (command == L"restore") {
    ShowWindow(window, SW_RESTORE);
  } else if (command == L"iconic") {
    printLine(IsIconic(window) ? L"1" : L"0");
  } else if (command == L"foreground") {
    printLine(GetForegroundWindow() == window ? L"1" : L"0");
  } else if (command == L"caret") {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(item, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // A single-line edit field answers with its first visible character.
    const LRESULT firstVisible = SendMessageW(item, EM_GETFIRSTVISIBLELINE, 0, 0);
    printLine(std::to_wstring(start) + L" " + std::to_wstring(end) + L" " + std::to_wstring(firstVisible) + L" " +
              std::to_wstring(windowText(item).size()));
  } else if (command == L"query-end-session") {
    DWORD_PTR allowed = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &allowed);
    printLine(allowed ? L"1" : L"0");
  } else if (command == L"end-session") {
    DWORD_PTR allowed = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &allowed);
    printLine(allowed ? L"1" : L"0");
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &ignored);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (process == nullptr) return failWith("cannot open the process");
    TerminateProcess(process, 0);
    CloseHandle(process);
  } else if (command == L"kill") {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (process == nullptr) return failWith("cannot open the process");
    TerminateProcess(process, 99);
    CloseHandle(process);
  } else {
    return failWith("unknown command");
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  const int result = run(argc, argv);
  std::fflush(stdout);
  return result;
}
