#include "app/win32/win32_host.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "app/clock_text.h"
#include "app/win32/remembered_settings.h"
#include "link/win32/pump_wait.h"
#include "package/package_format.h"
#include "ui/gbk_text.h"
#include "ui/message_box.h"
#include "ui/wide_path.h"

namespace veltrin::app {

namespace {
constexpr int32_t kExclusiveOpenWaitUs = 1000;

// The caption of the Yes/No question the run shows now on this thread, if any.
std::optional<std::wstring> g_openQuestionCaption;

struct QuestionSearch {
  const std::wstring* caption;
  HWND found;
};

BOOL CALLBACK matchQuestion(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<QuestionSearch*>(parameter);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770" || GetDlgItem(window, IDNO) == nullptr) return TRUE;
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(window, text.data(), length + 1))));
  if (text != *search->caption) return TRUE;
  search->found = window;
  return FALSE;
}
}  // namespace

void answerOpenQuestionNo() {
  if (!g_openQuestionCaption) return;
  // The question is a box of this (the user-interface) thread; the close
  // question has a thread of its own and is never touched here.
  QuestionSearch search{&*g_openQuestionCaption, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &matchQuestion, reinterpret_cast<LPARAM>(&search));
  if (search.found != nullptr) PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

void clockTick(Shell& shell) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const LocalMinute minute{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute};
  shell.statusBar.setPartText(kClockPart, rightAlignedIn25(clockText(minute)));
  shell.clockTimer.setInterval(kClockPeriodMs);
}

// The progress the run set before a frame goes on the screen here, after the
// frame was written, or before anything else on the window changes.
void Win32Host::pumpWait(int32_t microseconds) {
  progress_.paint();
  win32PumpWait(microseconds);
}

// The file path field holds a path text: a path outside GBK is shown and
// read back whole, not as question marks.
std::string Win32Host::text(ControlId id) {
  if (id == kPercentLabel) return progress_.text();
  if (id == kFilePath) return ui::pathText(shell_.filePath.wideText());
  ui::Control* control = shell_.control(id);
  return control != nullptr ? control->text() : std::string();
}

void Win32Host::setText(ControlId id, const std::string& text) {
  if (id == kPercentLabel) {
    progress_.setText(text);
    return;
  }
  progress_.paint();
  if (id == kFilePath) {
    shell_.filePath.setWideText(ui::widePath(text));
    return;
  }
  if (id == kMessagePanel) {
    shell_.messagePanel.setText(shell_.simulationNotice.panelText(text));
    return;
  }
  if (ui::Control* control = shell_.control(id)) control->setText(text);
  // Only a completed upgrade raises the counter through the host: store it
  // at once rather than at the exit, which a log-off or a crash never runs.
  if (id == kCounterField) storeRaisedCount(text);
}

void Win32Host::appendText(ControlId id, const std::string& text) {
  progress_.paint();
  if (id == kMessagePanel) {
    shell_.messagePanel.append(text);
    return;
  }
  if (ui::Control* control = shell_.control(id)) control->appendAtEnd(text);
}

void Win32Host::enable(ControlId id, bool enabled) {
  progress_.paint();
  if (ui::Control* control = shell_.control(id)) control->enable(enabled);
}

void Win32Host::show(ControlId id, bool visible) {
  progress_.paint();
  if (ui::Control* control = shell_.control(id)) control->show(visible);
}

void Win32Host::focus(ControlId id) {
  progress_.paint();
  if (ui::Control* control = shell_.control(id)) control->focus();
}

void Win32Host::setProgress(int position) { progress_.setPosition(position); }

int Win32Host::progress() { return progress_.position(); }

int Win32Host::baudIndex() { return shell_.baudRate.selectedIndex(); }

std::string Win32Host::windowTitle() { return shell_.mainWindow.title(); }

int Win32Host::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
  progress_.paint();
  if ((flags & MB_TYPEMASK) != MB_YESNO) return ui::showMessageBox(text, caption, flags);
  g_openQuestionCaption = ui::gbkToWide(caption);
  const int answer = ui::showMessageBox(text, caption, flags);
  g_openQuestionCaption.reset();
  return answer;
}

void Win32Host::beep(uint32_t frequencyHz, uint32_t durationMs) {
  progress_.paint();
  Beep(frequencyHz, durationMs);
}

uint32_t Win32Host::tickCount() { return GetTickCount(); }

void Win32Host::armReplyTimer(uint32_t intervalMs) { shell_.replyTimer.setInterval(intervalMs); }

void Win32Host::stopClock() {
  progress_.paint();
  shell_.clockTimer.stop();
}

void Win32Host::startClock() {
  progress_.paint();
  Shell& shell = shell_;
  shell.clockTimer.start(shell.mainWindow, kClockFirstTickMs, [&shell] { clockTick(shell); });
}

void Win32Host::setStatusPart(int part, const std::string& text) {
  progress_.paint();
  shell_.statusBar.setPartText(part, text);
}

void Win32Host::bringToFront() {
  progress_.paint();
  const HWND window = shell_.mainWindow.handle();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

std::optional<std::string> Win32Host::chooseOpenFile() {
  progress_.paint();
  return shell_.openFileDialog.show(shell_.mainWindow.handle());
}

Bytes Win32Host::readFileExclusive(const std::string& path) {
  progress_.paint();
  HANDLE file = CreateFileW(ui::widePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  pumpWait(kExclusiveOpenWaitUs);
  Bytes bytes;
  LARGE_INTEGER size{};
  // A file larger than any package could be is not read at all: it arrives
  // empty and is refused as illegal or damaged, at no memory cost.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= kMaxPackageFileSize) {
    try {
      bytes.resize(static_cast<size_t>(size.QuadPart));
      DWORD got = 0;
      if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size()) {
        bytes.clear();
      }
    } catch (const std::bad_alloc&) {
      Bytes().swap(bytes);
    }
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace veltrin::app
