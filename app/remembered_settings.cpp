/*
 * Keeps one settings file and one RememberedSettings for the whole process and connects them to
 * the window's baud-rate list, file path field, counter and open-file dialog.
 * loadRememberedSettings must run first; before it, both store calls do nothing.
 */
#include "app/remembered_settings.h"

#include <iterator>
#include <memory>
#include <vector>

#include "app/settings_file.h"
#include "ui/wide_path.h"

namespace veltrin::shell {

namespace {

// One file and one record of what it allows for the whole process.
std::unique_ptr<SettingsFile> g_file;
// Built from *g_file. Declared after g_file, so at static destruction it is destroyed before
// g_file.
std::unique_ptr<RememberedSettings> g_settings;

// Copies the kBaudRates entries in order, the order the load's index refers to.
std::vector<std::string> baudEntries() { return std::vector<std::string>(std::begin(kBaudRates), std::end(kBaudRates)); }

}  // namespace

void loadRememberedSettings(Shell& shell) {
  g_file = std::make_unique<SettingsFile>(shell.settingsPath);
  g_settings = std::make_unique<RememberedSettings>(*g_file);
  const LoadedSettings loaded = g_settings->load(baudEntries(), ui::pathText(shell.programDirectory));
  shell.baudRate.select(loaded.baudIndex);
  shell.counter.setText(loaded.count);
  shell.openFileDialog.setInitialDirectory(loaded.initialDirectory);
}

void storeRememberedSettings(Shell& shell) {
  if (!g_settings) return;
  const int selected = shell.baudRate.selectedIndex();
  // With no entry selected, an empty baud rate is stored.
  g_settings->store({selected < 0 ? std::string() : shell.baudRate.entryText(selected),
                     ui::pathText(shell.filePath.wideText()), shell.counter.text()});
}

void storeRaisedCount(const std::string& count) {
  if (g_settings) g_settings->storeCount(count);
}

}  // namespace veltrin::shell
