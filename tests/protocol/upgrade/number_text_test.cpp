// Version numbers and the success counter as the run reads and writes them.
#include "upgrade/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veltrin {
namespace {

// One input text and the value leadingNumber must return for it.
struct LeadingCase {
  const char* text;
  double value;
};

TEST(LeadingNumber, TakesTheLongestLeadingDecimalNumber) {
  // Leading spaces are skipped and a sign, a point on either side and a decimal exponent are
  // taken; an exponent with no digits is dropped ("1e+" is 1), and a letter prefix, hex, inf or
  // nan yield 0, as does underflow in "1e-400".
  const LeadingCase cases[] = {
      {"41", 41.0},          {"", 0.0},           {"abc", 0.0},       {"1.10", 1.1},
      {"1.1", 1.1},          {"2.0", 2.0},        {"10", 10.0},       {"V1.2", 0.0},
      {"1.2.3", 1.2},        {"  7x", 7.0},       {"-3.5", -3.5},     {"+4", 4.0},
      {".5", 0.5},           {"5.", 5.0},         {".", 0.0},         {"-", 0.0},
      {"1e3", 1000.0},       {"1E+2", 100.0},     {"2e-1", 0.2},      {"1e", 1.0},
      {"1e+", 1.0},          {"3ex", 3.0},        {"inf", 0.0},       {"nan", 0.0},
      {"0x10", 0.0},         {"12\xb0\xe6", 12.0}, {"1e-400", 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
  EXPECT_TRUE(std::isinf(leadingNumber("1e400")));
}

struct TrimCase {
  double value;
  const char* text;
};

TEST(TrimmedDecimal, SixDecimalsWithoutTrailingZeros) {
  // Values round to six decimals before trailing zeros and a bare point are cut: 0.0000004 becomes
  // "0", 0.0000006 becomes "0.000001", and 1e20 prints every digit with no exponent.
  const TrimCase cases[] = {
      {12.345, "12.345"}, {12.3, "12.3"},   {12.0, "12"},         {61.0, "61"},
      {1.5, "1.5"},       {0.0, "0"},       {42.0, "42"},         {0.0000004, "0"},
      {0.0000006, "0.000001"}, {100.0, "100"}, {1e20, "100000000000000000000"}, {-2.5, "-2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmedDecimal(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace veltrin
