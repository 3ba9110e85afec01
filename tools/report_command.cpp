/*
 * Parses the report command's arguments, reads every named log into one shared reading, writes the
 * reading's warnings to standard error and prints the campaign as tables or JSON on standard
 * output.
 */
#include "tools/report_command.h"

#include "tools/report_campaign.h"
#include "tools/report_log.h"
#include "tools/report_texts.h"
#include "tools/terminal_text.h"

namespace veltrin::mubtool {

std::string reportUsage() { return report_texts::kUsage; }

MubtoolResult reportCommand(const std::vector<std::string>& args) {
  bool json = false;
  bool optionsEnd = false;
  std::vector<std::string> logs;
  // Starts at 1, past the first argument; after "--" every argument is a log, so a log named like
  // an option can still be given, and a lone "-" is taken as a log name.
  for (size_t n = 1; n < args.size(); ++n) {
    const std::string& arg = args[n];
    if (!optionsEnd && arg == "--") optionsEnd = true;
    else if (!optionsEnd && arg == "--json") json = true;
    else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') return usageFailure("unknown option " + arg, reportUsage());
    else logs.push_back(arg);
  }
  if (logs.empty()) return usageFailure("report needs at least one log", reportUsage());

  LogReading reading;
  for (const std::string& log : logs) {
    std::string error;
    // The first log that cannot be opened or read ends the command at once with the usage-or-I/O
    // exit code.
    if (!readAuditLog(log, reading, error)) return failure(kExitUsageOrIo, terminalSafe(error));
  }
  MubtoolResult r;
  r.exitCode = kExitSuccess;
  for (const std::string& shared : reading.sharedFiles) r.err += "mubtool: " + terminalSafe(shared) + "\n";
  for (const std::string& skipped : reading.skipped) r.err += "mubtool: " + terminalSafe(skipped) + "\n";
  // Only the first skipped lines are named; with 130 skipped and 100 named this adds "30 more
  // lines skipped".
  if (reading.linesSkipped > reading.skipped.size())
    r.err += "mubtool: " + std::to_string(reading.linesSkipped - reading.skipped.size()) + " more lines skipped\n";
  const Campaign campaign = campaignOf(reading);
  r.out = json ? campaignJson(campaign, reading) : campaignText(campaign, reading);
  return r;
}

}  // namespace veltrin::mubtool
