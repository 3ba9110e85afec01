// A whole package file through the open-package command on the test host:
// read, decipher, unpack, seal, fields, image; the window's outcome agrees
// with the reader's and a loaded record stays within the package bounds.
#include <string>

#include "fuzz_target.h"
#include "package/open_package.h"
#include "package/package_format.h"
#include "package/package_texts.h"
#include "package/package_reader.h"
#include "testsupport/test_host.h"
#include "testsupport/virtual_clock.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(data, data + size);
  testsupport::VirtualClock clock;
  ProgramState state;
  testsupport::TestHost host(clock, state);
  const BridgeApi noBridge;
  Session session{state, noBridge, host};
  host.putFile("C:\\pkg\\a.mub", file);
  host.answerNextOpenFile("C:\\pkg\\a.mub");
  openPackage(session);

  const bool loaded = state.packageLoaded == 1;
  fuzz::require(loaded == host.panelText().starts_with(kMsgReadSucceeded), "the panel tells the outcome");
  fuzz::require(loaded == host.boxes().empty(), "an error box exactly when the load failed");
  if (!loaded) return 0;
  const PackageRecord& record = state.package;
  fuzz::require(!record.image.empty() && record.image.size() <= kMaxImageSize, "image within its bound");
  fuzz::require(record.programNumber.size() <= kIdentityTextLimit && record.hardwareVersion.size() <= kIdentityTextLimit &&
                    record.softwareVersion.size() <= kIdentityTextLimit,
                "identity texts keep at most 128 bytes");
  fuzz::require(!record.programNumber.empty() && !record.hardwareVersion.empty() && !record.softwareVersion.empty(),
                "a loaded package has all three identity texts");
  fuzz::require(host.textOf(kFileProgramNumber) == record.programNumber, "the panel shows the record");
  return 0;
}
