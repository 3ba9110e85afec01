#pragma once
// The upgrade run's and run control's own texts, exactly as the program shows
// them (GBK in the program).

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
