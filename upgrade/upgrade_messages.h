#pragma once
// The upgrade run's and run control's own texts, codes and limits, exactly as
// the program shows and sends them (GBK in the program).
#include <cstdint>

namespace veltrin::upgrade_texts {

// Button captions: the caption is the button's state.
inline constexpr const char* kUpgradeIdleCaption = "升级(F8)";
inline constexpr const char* kStopCaption = "停止";
inline constexpr const char* kUpgradeStopped = "升级被停止！";
inline constexpr const char* kModelCheckIdleCaption = "型号检测";
inline constexpr const char* kModelCheckStopped = "型号检测被停止！";

// Production-only marker at the end of the window title (8 bytes in GBK).
inline constexpr const char* kProductionMarker = "生产专用";
// A machine with this program number is upgraded without any check.
inline constexpr const char* kUpgradeToolProgram = "UpTool";

// Compatibility checks and questions.
inline constexpr const char* kHardwareMismatch = "硬件版本不匹配！请选择正确的文件。";
inline constexpr const char* kModelMismatch = "型号不匹配！请选择正确的文件。";
inline constexpr const char* kSameVersionQuestion =
    "软件版本相同,是否继续更新！“是”继续，“否”不更新。";
inline constexpr const char* kSameVersionCancelled = "软件版本相同！您取消了本次更新。";
inline constexpr const char* kOlderVersionQuestion =
    "升级文件是旧版本，是否继续更新！“是”继续，“否”不更新";
inline constexpr const char* kOlderVersionCancelled = "升级文件是旧版本！您取消了本次更新。";

// Progress of the run.
inline constexpr const char* kStarting = "开始更新...\r\n";
inline constexpr const char* kUpdating = "更新中！请稍等...\r\n";
inline constexpr const char* kCompletedPrefix = "升级完成！\r\n耗时:";
inline constexpr const char* kSecondsSuffix = "秒\r\n";
inline constexpr const char* kPercentSign = "%";

// Failures.
inline constexpr const char* kChipCapacityPanel = "升级失败！！！文件长度超过芯片容量。";
inline constexpr const char* kChecksumPanel = "升级失败！！！校验错误。";
inline constexpr const char* kRefusedByMachineBox = "升级失败！！！校验错误或文件长度超过芯片容量。";
inline constexpr const char* kCommunicationFailed = "升级失败！！！通讯超时。";
inline constexpr const char* kDeviceLostPanel =
    "设备被拔出或其他错误！！！请重新插拔USB线，然后打开机器电源。\r\n点击升级或连续按钮按钮重新升级";
inline constexpr const char* kDeviceLostBox =
    "设备被拔出或其他错误！！！请重新插拔USB连接线，然后打开机器电源。\r\n点击升级或连续按钮按钮重新升级";

}  // namespace veltrin::upgrade_texts

namespace veltrin::upgrade_codes {

// Single bytes exchanged with the machine's loader.
inline constexpr uint8_t kStartRequest = 0x5E;
inline constexpr uint8_t kCancel = 0x18;
inline constexpr uint8_t kAskProgramNumber = 'M';
inline constexpr uint8_t kAskHardwareVersion = 'P';
inline constexpr uint8_t kAskSoftwareVersion = 'F';
inline constexpr uint8_t kReadyForData = 'C';
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kTooLongForChip = 0x18;
inline constexpr uint8_t kChecksumError = 0x04;
// Written after the last data frame: the integer 4, 32-bit little-endian.
inline constexpr uint8_t kEndMarker[4] = {0x04, 0x00, 0x00, 0x00};

// Data frames: SOH, number, complement, 128 bytes, checksum high and low.
inline constexpr uint8_t kDataFrameStart = 0x01;
inline constexpr size_t kBlockSize = 128;
inline constexpr size_t kDataFrameSize = kBlockSize + 5;
// Erased flash: the fill of a partial last block.
inline constexpr uint8_t kErasedByte = 0xFF;

}  // namespace veltrin::upgrade_codes

namespace veltrin::upgrade_limits {

inline constexpr uint32_t kIdentityReplyTimeoutMs = 2000;  // wait for 'C' after the last request
// A data frame's reply is waited for in slices of 1000 ms; a reply later
// than four slices never comes: the run fails rather than guess.
inline constexpr uint32_t kReplySliceMs = 1000;
// Room after a reply for a back-to-back repeat of it to arrive, in byte
// times at the line's speed, so the drop before the next frame takes it.
inline constexpr uint32_t kSettleByteTimes = 2;
inline constexpr uint32_t kBitsPerByte = 10;  // start, 8 data, stop
inline constexpr int32_t kPollWaitUs = 10;                  // yields to the message queue only
inline constexpr int32_t kBeforeBeepWaitUs = 500000;
inline constexpr uint32_t kBeepHz = 500;
inline constexpr uint32_t kBeepMs = 500;
inline constexpr int32_t kMaxConsecutiveFailures = 3;  // the fourth in a row fails the run
inline constexpr int32_t kMaxTotalFailures = 10;       // the eleventh in a run fails it
inline constexpr double kEndTolerance = 1e-7;
inline constexpr double kOlderVersionThreshold = 1e-7;
inline constexpr int kClockStatusPart = 1;

}  // namespace veltrin::upgrade_limits
