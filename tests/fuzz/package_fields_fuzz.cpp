// The body's field lines: the values as views and as texts agree, and the
// image decodes to half the length of its hex text.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "package/fields.h"
#include "package/hex.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const FieldValues views = extractFieldValues(body);
  const PackageFields fields = extractFields(body);
  fuzz::require(views.values[0].text() == fields.programNumber, "id= as views and as text");
  fuzz::require(views.values[1].text() == fields.hardwareVersion, "ISPVer= as views and as text");
  fuzz::require(views.values[2].text() == fields.softwareVersion, "Firmware= as views and as text");
  fuzz::require(views.values[3].text() == fields.imageHex, "data= as views and as text");
  for (const FieldValue& value : views.values) fuzz::require(value.size() < size + 1, "a value lies inside the body");

  const Bytes image = decodeHex(fields.imageHex);
  fuzz::require(image.size() == fields.imageHex.size() / 2, "two characters per image byte");
  // Upper-case hex text decodes back to its bytes.
  fuzz::require(decodeHex(encodeHex(image)) == image, "hex round trip");
  return 0;
}
