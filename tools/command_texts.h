#pragma once
// What `mubtool --help` and `mubtool COMMAND --help` print. The lines that
// name the speeds and defaults are made from the tables themselves
// (machineOptionsHelp in cli_options.h).
namespace veltrin::mubtool::command_texts {

inline constexpr char kListHead[] = "usage: mubtool COMMAND [OPTIONS]\ncommands:\n";
inline constexpr char kListFoot[] = "mubtool COMMAND --help prints the command's options.\n";

inline constexpr char kPackSummary[] = "packs a firmware image and its identity texts into a .mub package";
inline constexpr char kPackUsage[] =
    "usage: mubtool pack --id TEXT --hw TEXT --sw TEXT --image FILE -o OUT.mub\n"
    "  --id TEXT              program number (at most 128 bytes in GBK)\n"
    "  --hw TEXT              hardware version (at most 128 bytes in GBK)\n"
    "  --sw TEXT              software version (at most 128 bytes in GBK)\n"
    "  --image FILE           the firmware image\n"
    "  -o OUT.mub             the package to write\n";

inline constexpr char kInspectSummary[] = "prints a package's identity texts and image digest";
inline constexpr char kInspectUsage[] =
    "usage: mubtool inspect [--json] FILE\n"
    "  --json                 one JSON object instead of \"name: value\" lines\n"
    "exit code: 0 valid, 3 illegal or damaged, 4 format error\n";

inline constexpr char kPortsSummary[] = "lists the serial ports and marks the bridge adapters";
inline constexpr char kPortsUsage[] = "usage: mubtool ports\n";

inline constexpr char kIdentifySummary[] = "reads the identity texts of the machine on a port";
inline constexpr char kIdentifyUsage[] =
    "usage: mubtool identify --port PORT [--baud N] [--connect-timeout S] [--json]\n";
inline constexpr char kIdentifyOptions[] =
    "  --json                 one JSON object instead of \"name: value\" lines\n";

inline constexpr char kUpgradeSummary[] = "upgrades the machines on one or more ports from a package";
inline constexpr char kUpgradeUsage[] =
    "usage: mubtool upgrade PACKAGE.mub --port PORT [--port PORT ...] [--baud N]\n"
    "               [--allow-same-version] [--allow-older] [--connect-timeout S] [--json] [--log FILE]\n";
inline constexpr char kUpgradeOptions[] =
    "  --allow-same-version   upgrade a machine that already runs the package's software version\n"
    "  --allow-older          upgrade a machine that runs a newer software version\n"
    "  --json                 one JSON object per machine instead of the summary table\n"
    "  --log FILE             append one JSON audit line per machine to FILE\n"
    "exit code: the worst machine's: 0 completed, 10 refused by a check, 11 port in use,\n"
    "  12 connection failed, 13 refused by the machine, 14 stopped, 15 communication failed,\n"
    "  16 device lost\n";

inline constexpr char kSignSummary[] = "signs a package: writes PACKAGE.mub.sig beside it";
inline constexpr char kSignUsage[] =
    "usage: mubtool sign PACKAGE.mub --key KEY.pem [--name NAME]\n"
    "  --key KEY.pem          an Ed25519 private key (openssl genpkey -algorithm ed25519)\n"
    "  --name NAME            the key name in the signature; by default KEY without .pem.\n"
    "                         Machines trust it as trusted-keys/NAME.pem\n"
    "exit code: 0 signed, 2 usage or file error, 3 illegal or damaged, 4 format error,\n"
    "  23 the key file is not an Ed25519 private key\n";

inline constexpr char kVerifySummary[] = "checks a package's signature against the trusted keys";
inline constexpr char kVerifyUsage[] =
    "usage: mubtool verify PACKAGE.mub [--trusted-keys DIR]\n"
    "  --trusted-keys DIR     the trusted public keys (NAME.pem); by default trusted-keys/\n"
    "                         beside mubtool\n"
    "exit code: 0 signed by a trusted key, 2 usage or file error, 20 not signed,\n"
    "  21 signature invalid or key not trusted, 22 no trusted keys (the signature is\n"
    "  checked against its own key only), 23 the trusted keys cannot be used\n";

inline constexpr char kTrustedKeysHelp[] =
    "  --trusted-keys DIR     refuse a package without a valid signature by one of these\n"
    "                         keys (default: trusted-keys/ beside mubtool, when it holds keys);\n"
    "                         exit code 20 not signed, 21 signature invalid, 23 keys unusable\n";

// The option identify and upgrade share, before the speeds and time-out.
inline constexpr char kPortOption[] =
    "  --port PORT            a port name (COM7, /dev/ttyUSB0), a terminal device path,\n"
    "                         or auto (every connected bridge adapter)\n";

}  // namespace veltrin::mubtool::command_texts
