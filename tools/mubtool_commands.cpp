/*
 * Dispatches mubtool's command line. The first argument picks a row of kCommands, and that row's
 * run function receives the whole list, command name included. Before the lookup, an empty list is
 * a usage failure, a leading --help or -h prints the command list, and --version prints the tool
 * version. Once a command is found, a help flag anywhere after it prints only that command's
 * usage, so a request for help never runs the command.
 */
#include "tools/mubtool_commands.h"

#include <algorithm>
#include <cstring>

#include "tools/command_texts.h"
#include "tools/machine_commands.h"
#include "tools/package_commands.h"
#include "tools/report_command.h"
#include "tools/report_texts.h"
#include "tools/signature_commands.h"
#include "tools/tool_version.h"

namespace veltrin::mubtool {
namespace {

using namespace command_texts;

// The listing that commandList prints follows the order of this table.
constexpr Command kCommands[] = {
    {"pack", kPackSummary, packUsage, packCommand},
    {"inspect", kInspectSummary, inspectUsage, inspectCommand},
    {"ports", kPortsSummary, portsUsage, portsCommand},
    {"identify", kIdentifySummary, identifyUsage, identifyCommand},
    {"check", kCheckSummary, checkUsage, checkCommand},
    {"upgrade", kUpgradeSummary, upgradeUsage, upgradeCommand},
    {"udev-rule", kUdevRuleSummary, udevRuleUsage, udevRuleCommand},
    {"sign", kSignSummary, signUsage, signCommand},
    {"verify", kVerifySummary, verifyUsage, verifyCommand},
    {"report", report_texts::kSummary, reportUsage, reportCommand},
};

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

std::string commandList() {
  std::string list = kListHead;
  for (const Command& c : kCommands) {
    std::string name = c.name;
    // Pads each name with spaces to at least 10 characters so the summaries line up; a name of 10
    // or more characters is kept whole, and its summary follows straight after it.
    name.resize(std::max<size_t>(name.size(), 10), ' ');
    list += "  " + name + c.summary + "\n";
  }
  return list + kListFoot;
}

MubtoolResult help(const std::string& text) {
  MubtoolResult r;
  r.exitCode = kExitSuccess;
  r.out = text;
  return r;
}

}  // namespace

MubtoolResult runMubtool(const std::vector<std::string>& args) {
  if (args.empty()) return usageFailure("no command", commandList());
  if (isHelp(args[0])) return help(commandList());
  if (args[0] == "--version") return help(std::string("mubtool ") + toolVersion() + "\n");
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& c) { return args[0] == c.name; });
  if (command == std::end(kCommands)) return usageFailure("unknown command " + args[0], commandList());
  // A help flag counts even where an option expects a value, so "pack --id -h" prints pack's usage
  // instead of packing.
  if (std::any_of(args.begin() + 1, args.end(), isHelp)) return help(command->usage());
  return command->run(args);
}

}  // namespace veltrin::mubtool
