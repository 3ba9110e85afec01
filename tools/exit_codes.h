#pragma once
// mubtool's exit codes. Per machine, a run ends in one of the outcomes below;
// with several ports the process exits with the highest code among them, so
// the order of the numbers is the order of severity: a machine that may hold
// a half-written image outranks one that was never touched. None of them is
// one that deployment systems read specially (1618, 1641, 3010).
namespace veltrin::mubtool {

enum MubtoolExit : int {
  kExitSuccess = 0,  // a valid package, every machine completed / identified, help shown
  kExitWouldUpgrade = 1,  // check: at least one machine would be upgraded
  kExitUsageOrIo = 2,     // also: the --log file cannot be opened (before any port is touched)
  kExitIllegalOrDamaged = 3,
  kExitFormatError = 4,
  kExitRefusedByCheck = 10,      // hardware, model, same or older version
  kExitPortInUse = 11,           // another program holds the port
  kExitConnectionFailed = 12,    // no port, or no machine answered in time
  kExitRefusedByMachine = 13,    // image too long for the chip, checksum error
  kExitStopped = 14,             // Ctrl-C, SIGTERM, SIGHUP
  kExitCommunicationFailed = 15, // replies to data frames stopped coming
  kExitDeviceLost = 16,          // a read or write failed: cable pulled, adapter gone
  kExitNotVerified = 17,         // --verify: the machine did not come back with the package's version
  // The audit log could not be written after machines were run: above every
  // machine's code, so that no outcome hides it.
  kExitLogFailed = 20,
};

}  // namespace veltrin::mubtool
