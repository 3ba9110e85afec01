#pragma once
// The connection sequence's texts, exactly as the program shows them (GBK in
// the program).

namespace veltrin::link_texts {

// Opening the bridge; each is shown once until the next successful open.
inline constexpr const char* kNoDevice =
    "未检测到USB设备，请插上USB线或拔出USB线重新插入，然后打开机器电源。";
inline constexpr const char* kDeviceNumberTaken =
    "当前USB设备号被占用，请拔出其他相同设备或关闭其他机器电源。";
inline constexpr const char* kOtherDeviceError =
    "USB设备其他错误，请关闭机器电源，拔出USB线重新插入，然后打开机器电源。";
inline constexpr const char* kConnecting = "检测到USB设备，正在联机...\r\n用USB线连接机器，打开机器电源。\r\n";

// A write failed: the cable was pulled or the machine failed. The first
// handshake step says "USB连接线", the later steps "USB线".
inline constexpr const char* kUnpluggedInProbe =
    "设备被拔出或其他错误！！！请重新插拔USB连接线，然后打开机器电源。";
inline constexpr const char* kUnplugged = "设备被拔出或其他错误！！！请重新插拔USB线，然后打开机器电源。";

inline constexpr const char* kReadingIdentity = "开始读取机器信息...\r\n";
inline constexpr const char* kConnectFailed =
    "联机失败！！！通讯超时！请选择其他波特率,或者检查串口设置是否正确。";
inline constexpr const char* kIdentityFailedPanel = "机器信息读取失败！请选择其他波特率,或者请重新插拔USB线。";
inline constexpr const char* kIdentityFailedBox = "机器信息读取失败！请选择其他波特率,或者请重新插拔USB连接线。";
inline constexpr const char* kIdentityRead = "机器信息读取成功！\r\n";

}  // namespace veltrin::link_texts
