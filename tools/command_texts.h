/*
 * Holds mubtool's fixed help texts as constant strings: one summary and one usage per command,
 * plus option blocks and the udev rule template. Every usage and option block ends in a line end,
 * so blocks can be joined directly. Option names are padded so that their descriptions start at
 * column 25, the column machineOptionsHelp also uses for --baud and --connect-timeout.
 * Continuation lines are indented by 25 spaces.
 */
#pragma once
// What `mubtool --help` and `mubtool COMMAND --help` print. The lines that
// name the speeds and defaults are made from the tables themselves
// (machineOptionsHelp in cli_options.h).
namespace veltrin::mubtool::command_texts {

// kListHead opens the command list and kListFoot closes it, and each line between them is one
// command's summary.
inline constexpr char kListHead[] = "usage: mubtool COMMAND [OPTIONS]\ncommands:\n";
inline constexpr char kListFoot[] =
    "mubtool COMMAND --help prints the command's options; mubtool --version the tool's version.\n";

// Each summary is one line with no line end, unlike the usage texts.
inline constexpr char kPackSummary[] = "packs a firmware image and its identity texts into a .mub package";
inline constexpr char kPackUsage[] =
    "usage: mubtool pack --id TEXT --hw TEXT --sw TEXT --image FILE -o OUT.mub\n"
    "  --id TEXT              program number (at most 128 bytes in GBK)\n"
    "  --hw TEXT              hardware version (at most 128 bytes in GBK)\n"
    "  --sw TEXT              software version (at most 128 bytes in GBK)\n"
    "  --image FILE           the firmware image\n"
    "  -o OUT.mub             the package to write\n";

inline constexpr char kInspectSummary[] = "prints a package's identity texts and image digest";
// The exit codes here are plain text, and nothing ties them to the codes the command returns, so
// the two must change together.
inline constexpr char kInspectUsage[] =
    "usage: mubtool inspect [--json] FILE\n"
    "  --json                 one JSON object instead of \"name: value\" lines\n"
    "exit code: 0 valid, 3 illegal or damaged, 4 format error\n";

inline constexpr char kPortsSummary[] = "lists the serial ports and marks the bridge adapters";
// ports takes no options, so its usage is a single line.
inline constexpr char kPortsUsage[] = "usage: mubtool ports\n";

inline constexpr char kIdentifySummary[] = "reads the identity texts of the machine on a port";
// kIdentifyUsage and kIdentifyOptions are kept apart so that the shared lines from
// machineOptionsHelp can be printed between them.
inline constexpr char kIdentifyUsage[] =
    "usage: mubtool identify --port PORT [--baud N] [--connect-timeout S] [--json]\n";
inline constexpr char kIdentifyOptions[] =
    "  --json                 one JSON object instead of \"name: value\" lines\n";

inline constexpr char kUpgradeSummary[] = "upgrades the machines on one or more ports from a package";
// The continuation lines are indented by 15 spaces, the length of "usage: mubtool ", so they line
// up under "upgrade".
inline constexpr char kUpgradeUsage[] =
    "usage: mubtool upgrade PACKAGE.mub --port PORT [--port PORT ...] [--baud N]\n"
    "               [--allow-same-version] [--allow-older] [--skip-current] [--verify [--verify-timeout S]]\n"
    "               [--connect-timeout S] [--json] [--log FILE]\n";
// The minimum of 2 for --verify-timeout matches the least value parseMachineOptions accepts, and
// its maximum of 3600 is not stated here.
inline constexpr char kUpgradeOptions[] =
    "  --allow-same-version   upgrade a machine that already runs the package's software version\n"
    "  --allow-older          upgrade a machine that runs a newer software version\n"
    "  --skip-current         leave a machine that runs the package's version or a newer one alone\n"
    "                         (\"already current\"); only its identity is read. Not with the two above\n"
    "  --verify               after the end marker, wait for the machine to restart and read its\n"
    "                         identity again: verified only when it reports the package's version\n"
    "  --verify-timeout S     seconds from the end marker to wait for the restarted machine\n"
    "                         (default 60, at least 2)\n"
    "  --json                 JSON Lines on standard output: start, progress and one result per machine\n"
    "  --log FILE             append one JSON audit line per machine to FILE as each machine ends\n"
    "exit code: the worst machine's: 0 completed (with --verify: verified), 10 refused by a check,\n"
    "  11 port in use, 12 connection failed, 13 refused by the machine, 14 stopped,\n"
    "  15 communication failed, 16 device lost, 17 not verified; 2 when the --log file cannot be\n"
    "  opened (nothing was run), 20 when a line could not be appended to it after runs\n";

inline constexpr char kCheckSummary[] = "tells what upgrade would do on the machines on one or more ports";
// Unlike upgrade, check returns 1 on success when it finds that at least one machine would be
// upgraded.
inline constexpr char kCheckUsage[] =
    "usage: mubtool check PACKAGE.mub --port PORT [--port PORT ...] [--baud N] [--connect-timeout S] [--json]\n";
inline constexpr char kCheckOptions[] =
    "  --json                 one JSON object per machine, with its \"plan\"\n"
    "plans: upgrade, same-version, older-version, refused (model or hardware). The start request\n"
    "is never sent.\n"
    "exit code: 0 no machine needs the package, 1 at least one would be upgraded, else the worst\n"
    "  machine's failure as for upgrade (10 refused, 11 port in use, 12 connection failed, ...)\n";

inline constexpr char kUdevRuleSummary[] = "prints a udev rule that lets users open the bridge adapter";
// These lines only tell how to install the rule; the rule itself is kUdevRule, filled in with the
// adapter's vendor and product IDs.
inline constexpr char kUdevRuleUsage[] =
    "usage: mubtool udev-rule\n"
    "Save the output as /etc/udev/rules.d/70-bridge-adapter.rules, then run\n"
    "`udevadm control --reload && udevadm trigger` and plug the adapter in again.\n";
// printf format: the adapter's USB vendor and product ID, twice.
inline constexpr char kUdevRule[] =
    "# The bridge adapter (USB %04x:%04x): the dialout group and the user at the console may open it.\n"
    "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", GROUP=\"dialout\", "
    "MODE=\"0660\", TAG+=\"uaccess\"\n";

// The option identify and upgrade share, before the speeds and time-out.
inline constexpr char kPortOption[] =
    "  --port PORT            a port name (COM7, /dev/ttyUSB0), a terminal device path,\n"
    "                         or auto (every connected bridge adapter)\n";

}  // namespace veltrin::mubtool::command_texts
