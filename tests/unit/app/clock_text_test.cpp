#include "app/clock_text.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

struct ClockCase {
  LocalMinute when;
  const char* text;
};

// The full hour and midnight keep their time part like any other minute.
TEST(ClockText, FormatsDateAndTimeWithoutLeadingZeros) {
  const ClockCase cases[] = {
      {{2015, 3, 5, 14, 7}, "2015年3月5日14时7分"},
      {{2026, 1, 1, 0, 0}, "2026年1月1日0时0分"},
      {{2026, 12, 31, 23, 59}, "2026年12月31日23时59分"},
      {{2026, 6, 9, 10, 0}, "2026年6月9日10时0分"},
  };
  for (const ClockCase& c : cases) EXPECT_EQ(clockText(c.when), c.text) << c.text;
}

TEST(ClockText, RightAlignsInTwentyFiveBytes) {
  // GBK characters are two bytes: the shortest text is 18 bytes, the longest 22.
  const std::string shortest = clockText({2026, 1, 1, 0, 0});
  const std::string longest = clockText({2026, 12, 31, 23, 59});
  ASSERT_EQ(shortest.size(), 18u);
  ASSERT_EQ(longest.size(), 22u);
  EXPECT_EQ(rightAlignedIn25(shortest), std::string(7, ' ') + shortest);
  EXPECT_EQ(rightAlignedIn25(longest), std::string(3, ' ') + longest);
}

TEST(ClockText, LongerTextKeepsItsLastTwentyFiveBytes) {
  const std::string text = "0123456789012345678901234567890";  // 31 bytes
  EXPECT_EQ(rightAlignedIn25(text), text.substr(6));
  EXPECT_EQ(rightAlignedIn25(""), std::string(16, ' '));
}

}  // namespace
}  // namespace veltrin
