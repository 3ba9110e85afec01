#pragma once
// Texts of the open-package command, exactly as the window shows them (GBK).

namespace veltrin {

inline constexpr char kMsgCheckingFile[] = "正在检查文件的合法性...";
inline constexpr char kMsgReadFailed[] = "读取文件失败。.";
inline constexpr char kMsgIllegalOrDamaged[] = "非法文件或文件损坏！！！\r\n请选择正确的文件。";
inline constexpr char kMsgFormatError[] = "文件格式错误！！！\r\n请选择正确的文件。";
inline constexpr char kMsgReadSucceeded[] = "文件读取成功。.";

// Refusals under the trust policy (trusted-keys/ beside the program).
inline constexpr char kMsgUnsigned[] = "升级文件未签名！";
inline constexpr char kMsgSignatureInvalid[] = "升级文件签名无效！";
// The line about the package after a successful load, and the file
// information panel's caption with the package's signer.
inline constexpr char kImageDigestLead[] = "\r\n固件SHA-256: ";
inline constexpr char kFileInfoCaption[] = "文件信息";
inline constexpr char kSignerLead[] = "(签名: ";
inline constexpr char kSignerEnd[] = ")";

// What the upgrade and model-check buttons read while their run goes on.
inline constexpr char kRunButtonStopCaption[] = "停止";

}  // namespace veltrin
