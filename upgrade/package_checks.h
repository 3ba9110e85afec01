#pragma once
// The compatibility checks between a package and a machine's identity, in
// the order the upgrade run applies them. The run turns the verdict into a
// refusal or a question; mubtool's check and --skip-current read it as is.
#include <string>

#include "core/program_state.h"

namespace veltrin {

enum class PackageVerdict {
  Fits,              // the run goes on without a question
  HardwareMismatch,  // refused
  ModelMismatch,     // refused unless the title carries the production marker
  SameVersion,       // the machine runs the package's software version: asked
  OlderVersion,      // the machine runs a newer software version: asked
};

struct MachineTexts {
  std::string programNumber;  // GBK, as the machine sent them
  std::string hardwareVersion;
  std::string softwareVersion;
};

// `productionMarked`: the window title ends with the production marker,
// which lets a package of another model through and asks no questions.
PackageVerdict judgePackage(const MachineTexts& machine, const PackageRecord& package, bool productionMarked);

}  // namespace veltrin
