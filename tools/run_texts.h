#pragma once
// mubtool's own texts about runs, beside the window's (which the engine
// sets). ASCII: they read the same in either encoding.
namespace veltrin::mubtool::run_texts {

inline constexpr char kAlreadyCurrent[] = "already current";
inline constexpr char kVerified[] = "verified";
inline constexpr char kNotVerifiedSilent[] = "not verified: the machine did not answer after the upgrade";
inline constexpr char kNotVerifiedVersion[] = "not verified: the machine reports software version ";

// check's plans, as the "plan" member names them, and their messages.
inline constexpr char kPlanUpgrade[] = "upgrade";
inline constexpr char kPlanSameVersion[] = "same-version";
inline constexpr char kPlanOlderVersion[] = "older-version";
inline constexpr char kPlanRefused[] = "refused";
inline constexpr char kWouldUpgrade[] = "would be upgraded";
inline constexpr char kRunsSameVersion[] = "runs the package's software version";
inline constexpr char kRunsNewerVersion[] = "runs a newer software version than the package's";

// Notes after the results, on standard error.
inline constexpr char kLeftInLoaderNote[] =
    "the machine stays in its loader: switch it off and on before retrying";
inline constexpr char kPermissionNote[] =
    "permission denied: add the user to the dialout group (sudo usermod -aG dialout USER, then log in again), "
    "or install the udev rule that `mubtool udev-rule` prints";
inline constexpr char kNotATerminalNote[] = "not a serial port (not a terminal device)";
inline constexpr char kSlowRepliesNote[] =
    " ms (median): the USB adapter holds received bytes until its latency timer fires; set the timer "
    "to 1 ms: on Linux `echo 1 > /sys/bus/usb-serial/devices/ttyUSBn/latency_timer` (as root), on Windows "
    "Device Manager > the port > Port Settings > Advanced > Latency Timer";

}  // namespace veltrin::mubtool::run_texts
