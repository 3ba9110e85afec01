#pragma once
// The window program's own texts, exactly as it shows and stores them (GBK).

namespace veltrin::app {

inline constexpr const char* kTitle = "Veltrin升级工具v1.1";
inline constexpr const char* kCompanyName = "VeltrinCorp";
inline constexpr const char* kPercentText = "100%";
inline constexpr const char* kSettingsFileName = "\\cfg.ini";
inline constexpr const char* kBridgeFileName = "\\BridgeMini.dll";

inline constexpr const char* kBridgeMissing =
    "无法启动此程序，因为该计算机中丢失BridgeMini.dll文件！请重新安装该程序。";
// A library that is there but cannot serve: the function's name follows the
// first text, the second ends the message.
inline constexpr const char* kBridgeFunctionMissingBefore = "BridgeMini.dll文件中缺少函数";
inline constexpr const char* kBridgeFunctionMissingAfter = "！请重新安装该程序。";
inline constexpr const char* kBridgeUnloadable = "无法加载BridgeMini.dll文件！请重新安装该程序。";

inline constexpr const char* kOpenFileTitle = "打开文件";
inline constexpr const char* kOpenFileFilter = "升级文件(*.mub)|*.mub";

inline constexpr const char* kHelpText =
    "第一步：选择波特率。\r\n\r\n第二步：打开升级文件。\r\n\r\n第三步：点击升级按钮。\r\n\r\n"
    "第四步：用USB连接线将机器和电脑连接，打开机器电源，升级将自动完成。";
inline constexpr const char* kHelpCaption = "Caskbay帮助";

inline constexpr const char* kErrorCaption = "错误";
inline constexpr const char* kFileNotFound = "错误 - 文件找不到...";
inline constexpr const char* kRegistryEntryNotFound = "错误 - 注册表项找不到...";
inline constexpr const char* kSystemInfoExe = "\\MSINFO32.EXE";

// Shown by Windows beside the program when a log-off or shutdown is held up
// by a run.
inline constexpr const char* kShutdownBlockReason = "正在升级，请勿关机！";

// A close request during a run is asked about first.
inline constexpr const char* kCloseDuringUpgradeQuestion = "正在升级，确定停止升级并退出吗？";
inline constexpr const char* kCloseDuringModelCheckQuestion = "正在型号检测，确定停止并退出吗？";

}  // namespace veltrin::app
