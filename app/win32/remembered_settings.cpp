/*
 * Connects the main window's controls to one settings record kept for the whole process: loading
 * sets the rate selection, the counter and the open-file dialog's folder, and storing reads the
 * rate, package path and counter back from the window. Until loading has run, every store does
 * nothing.
 */
#include "app/win32/remembered_settings.h"

#include <iterator>
#include <memory>
#include <vector>

#include "app/win32/settings_file.h"
#include "core/baud_rates.h"
#include "ui/wide_path.h"

namespace veltrin::app {

namespace {

// One file and one record of what it allows for the whole process.
std::unique_ptr<SettingsFileProfile> g_file;
std::unique_ptr<RememberedSettings> g_settings;

}  // namespace

void loadRememberedSettings(Shell& shell) {
  g_file = std::make_unique<SettingsFileProfile>(shell.settingsPath);
  g_settings = std::make_unique<RememberedSettings>(*g_file);
  const LoadedSettings loaded = g_settings->load(baudRateTexts(), ui::pathText(shell.programDirectory));
  shell.baudRate.select(loaded.baudIndex);
  shell.counter.setText(loaded.count);
  shell.openFileDialog.setInitialDirectory(loaded.initialDirectory);
}

void storeRememberedSettings(Shell& shell) {
  if (!g_settings) return;
  const int selected = shell.baudRate.selectedIndex();
  // With no rate selected, the index is negative and an empty rate text is stored in its place.
  g_settings->store({selected < 0 ? std::string() : shell.baudRate.entryText(selected),
                     ui::pathText(shell.filePath.wideText()), shell.counter.text()});
}

void storeRaisedCount(const std::string& count) {
  if (g_settings) g_settings->storeCount(count);
}

}  // namespace veltrin::app
