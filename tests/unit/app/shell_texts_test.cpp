#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/instance_name.h"
#include "app/service_page.h"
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

// The variable overrides cfg.ini's [Help] ServiceHost; an empty one does not.
TEST(ServicePage, VariableWinsOverTheSettingsFile) {
  EXPECT_EQ(chosenServiceHost("env.example", "ini.example"), "env.example");
  EXPECT_EQ(chosenServiceHost("", "ini.example"), "ini.example");
  EXPECT_EQ(chosenServiceHost(std::nullopt, "ini.example"), "ini.example");
  EXPECT_EQ(chosenServiceHost(std::nullopt, ""), std::nullopt);
  EXPECT_EQ(chosenServiceHost(std::nullopt, std::nullopt), std::nullopt);
}

// explorer.exe must get exactly one address: a host that would split the
// command line falls back to the default host.
TEST(ServicePage, HostThatWouldSplitTheCommandLineIsRefused) {
  const std::string fallback = std::string("explorer.exe http://") + kDefaultServiceHost + "/service.aspx";
  for (const char* host : {"a.example c:\\evil.exe", "a.example\"x", "a.example\tb", "a\x7F"}) {
    EXPECT_EQ(serviceCommandLine(std::string(host)), fallback) << host;
  }
}

TEST(FileFilter, BarsBecomeZerosAndTheListEndsWithTwo) {
  const char expected[] = "升级文件(*.mub)\0*.mub\0";  // the literal adds the last zero
  EXPECT_EQ(ui::doubleZeroFilter("升级文件(*.mub)|*.mub"), std::string(expected, sizeof(expected)));
  const char twoPairs[] = "a\0*.a\0b\0*.b\0";
  EXPECT_EQ(ui::doubleZeroFilter("a|*.a|b|*.b"), std::string(twoPairs, sizeof(twoPairs)));
}

}  // namespace
}  // namespace veltrin
