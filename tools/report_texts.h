/*
 * Holds the report command's help texts: a one-line summary and the full usage that reportUsage
 * returns.
 */
#pragma once
// What `mubtool report --help` prints.
namespace veltrin::mubtool::report_texts {

inline constexpr char kSummary[] = "reads audit logs from any number of hosts and shows the campaign";
// Every line, the last included, ends in a line end, so the text prints as it stands without
// adding one.
inline constexpr char kUsage[] =
    "usage: mubtool report [--json] LOG [LOG ...]\n"
    "  LOG                    an audit log written by upgrade --log (one file per host)\n"
    "  --json                 one JSON object instead of the tables\n"
    "prints the machines by result, by package and by host, the latest result per machine\n"
    "(host and port, with its identity before the run) and the machines that still need\n"
    "their package (latest result not completed, verified or already current).\n"
    "Lines that are no audit record, and a torn last line, are skipped and named on\n"
    "standard error.\n"
    "exit code: 0 the logs were read, 2 usage error or a log that cannot be read\n";

}  // namespace veltrin::mubtool::report_texts
