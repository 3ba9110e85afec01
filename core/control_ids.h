#pragma once
// Main window (template 1000) items that the portable logic reads and writes.
namespace veltrin {

enum ControlId : int {
  kFileInfoGroup = 1001,  // the "文件信息" group box: its caption names the package's signer
  kFileProgramNumber = 1003,
  kFileHardwareVersion = 1004,
  kFileSoftwareVersion = 1006,
  kMachineProgramNumber = 1010,
  kMachineHardwareVersion = 1011,
  kMachineSoftwareVersion = 1014,
  kMessagePanel = 1016,
  kFilePath = 1018,
  kStatusBar = 1019,
  kProgressBar = 1020,
  kPercentLabel = 1021,
  kOpenFileButton = 1022,
  kBaudRateList = 1024,
  kCounterField = 1026,
  kModelCheckButton = 1027,
  kClearButton = 1028,
  kUpgradeButton = 1029,
};

// Message box flags and answers, with the platform's own values.
inline constexpr unsigned kMbOk = 0x00;
inline constexpr unsigned kMbYesNo = 0x04;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

}  // namespace veltrin
