#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/logic/instance_name.h"
#include "app/logic/service_page.h"
#include "ui/file_filter.h"

namespace veltrin {
namespace {

TEST(InstanceName, DropsTrailingAsciiAndFullWidthBlanksOnly) {
  const struct {
    std::string title;
    std::string name;
  } cases[] = {
      {"Veltrin升级工具v1.1", "Veltrin升级工具v1.1"},
      {"Tool  ", "Tool"},
      {"Tool\xA1\xA1 \xA1\xA1", "Tool"},
      {"  Tool", "  Tool"},
      {"\xA1\xA1", ""},
      // A trailing 0xA1 that ends another character is not a blank.
      {"Tool\xB0\xA1", "Tool\xB0\xA1"},
  };
  for (const auto& c : cases) EXPECT_EQ(instanceName(c.title), c.name) << c.title;
}

TEST(ServicePage, CommandLineUsesTheConfiguredHost) {
  EXPECT_EQ(serviceCommandLine(std::nullopt), std::string("explorer.exe http://") + kDefaultServiceHost + "/service.aspx");
  EXPECT_EQ(serviceCommandLine(""), std::string("explorer.exe http://") + kDefaultServiceHost + "/service.aspx");
  EXPECT_EQ(serviceCommandLine("support.example.org"), "explorer.exe http://support.example.org/service.aspx");
  EXPECT_EQ(serviceCommandLine("https://s.example.org/"), "explorer.exe https://s.example.org/service.aspx");
}

TEST(FileFilter, BarsBecomeZerosAndTheListEndsWithTwo) {
  const char expected[] = "升级文件(*.mub)\0*.mub\0";  // the literal adds the last zero
  EXPECT_EQ(ui::doubleZeroFilter("升级文件(*.mub)|*.mub"), std::string(expected, sizeof(expected)));
  const char twoPairs[] = "a\0*.a\0b\0*.b\0";
  EXPECT_EQ(ui::doubleZeroFilter("a|*.a|b|*.b"), std::string(twoPairs, sizeof(twoPairs)));
}

}  // namespace
}  // namespace veltrin
