#pragma once
// Numbers in texts the way the run reads and writes them: software versions
// and the success counter. Independent of the C locale.
#include <string>

namespace veltrin {

// The longest leading decimal floating-point number of `text` (leading white
// space skipped, optional sign, digits, optional point and digits, optional
// exponent); 0 when the text does not begin with one.
double leadingNumber(const std::string& text);

// `value` with six decimals, then trailing zeros removed and the point too
// when nothing is left after it: 12.345, 12.3, 12.
std::string trimmedDecimal(double value);

}  // namespace veltrin
