#pragma once
// The program-wide objects of the shell, created at process start and alive
// until the process ends: the main window and one wrapper per control, the
// two timers, the open-file dialog settings, the bridge and the state.
#include <windows.h>

#include <string>

#include "app/simulation_notice.h"
#include "app/win32/app_texts.h"
#include "app/win32/window_ids.h"
#include "core/bridge_api.h"
#include "core/control_ids.h"
#include "core/program_state.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/drop_down_list.h"
#include "ui/multi_line_text.h"
#include "ui/open_file_dialog.h"
#include "ui/progress_bar.h"
#include "ui/status_bar.h"
#include "ui/timer.h"

namespace veltrin::app {

struct Shell {
  HINSTANCE instance = nullptr;
  ui::Dialog mainWindow;
  ui::Control fileProgramNumber, fileHardwareVersion, fileSoftwareVersion;
  ui::Control machineProgramNumber, machineHardwareVersion, machineSoftwareVersion;
  ui::Control filePath, counter, percentLabel;
  ui::Control fileInfoGroup;  // its caption names the package's signer
  ui::MultiLineText messagePanel;
  ui::StatusBar statusBar;
  ui::ProgressBar progressBar;
  ui::DropDownList baudRate;
  ui::PushButton openFile, modelCheck, clear, upgrade;
  ui::Timer clockTimer{kClockTimerId};
  ui::Timer replyTimer{kReplyTimerId};
  ui::OpenFileDialog openFileDialog;
  std::wstring programDirectory;
  std::wstring settingsPath;
  ProgramState state;
  BridgeApi bridge;
  // Whether the library runs its simulated machine; set once it is bound.
  SimulationNotice simulationNotice{nullptr};

  // The wrapper of a control that the portable logic names, or null.
  ui::Control* control(ControlId id);
  // Attaches every wrapper to its item of the main window's template.
  void attachControls();
};

}  // namespace veltrin::app
