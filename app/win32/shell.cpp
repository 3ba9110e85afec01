/*
 * Maps each portable control identifier to the shell's wrapper for it, and attaches those wrappers
 * to the main window's items. control() answers null for any identifier without a case.
 * attachControls needs the dialog to exist, since it passes mainWindow.handle().
 */
#include "app/win32/shell.h"

namespace veltrin::app {

ui::Control* Shell::control(ControlId id) {
  switch (id) {
    case kFileInfoGroup: return &fileInfoGroup;
    case kFileProgramNumber: return &fileProgramNumber;
    case kFileHardwareVersion: return &fileHardwareVersion;
    case kFileSoftwareVersion: return &fileSoftwareVersion;
    case kMachineProgramNumber: return &machineProgramNumber;
    case kMachineHardwareVersion: return &machineHardwareVersion;
    case kMachineSoftwareVersion: return &machineSoftwareVersion;
    case kMessagePanel: return &messagePanel;
    case kFilePath: return &filePath;
    case kStatusBar: return &statusBar;
    case kProgressBar: return &progressBar;
    case kPercentLabel: return &percentLabel;
    case kOpenFileButton: return &openFile;
    case kBaudRateList: return &baudRate;
    case kCounterField: return &counter;
    case kModelCheckButton: return &modelCheck;
    case kClearButton: return &clear;
    case kUpgradeButton: return &upgrade;
  }
  // Any value with no case reaches here and gets null.
  return nullptr;
}

void Shell::attachControls() {
  // Eighteen identifiers, the group box last; each needs a case in control(), or the call below
  // dereferences null.
  const ControlId ids[] = {kFileProgramNumber, kFileHardwareVersion,    kFileSoftwareVersion, kMachineProgramNumber,
                           kMachineHardwareVersion, kMachineSoftwareVersion, kMessagePanel, kFilePath,
                           kStatusBar,  kProgressBar, kPercentLabel, kOpenFileButton, kBaudRateList,
                           kCounterField, kModelCheckButton, kClearButton, kUpgradeButton, kFileInfoGroup};
  // The same identifier serves as the template item's identifier passed to attach.
  for (ControlId id : ids) control(id)->attach(mainWindow.handle(), id);
}

}  // namespace veltrin::app
