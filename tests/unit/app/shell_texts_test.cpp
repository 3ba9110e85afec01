/*
 * Checks the shell's small text helpers, each against a table with the input streamed on failure.
 * instanceName trims a title's trailing blanks. chosenServiceHost picks a host from a variable or
 * cfg.ini, and serviceAddress turns it into the service page address or the default one.
 * quotedCommandLine and isFullPath shape the command that launches a program. doubleZeroFilter
 * turns a bar-separated filter into a zero-separated list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/instance_name.h"
#include "app/service_page.h"
#include "ui/file_filter.h"

namespace veltrin {
namespace {

// Only trailing blanks go, ASCII and full-width mixed; leading ones stay, and a title of blanks
// alone becomes empty.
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

TEST(ServicePage, AddressUsesTheConfiguredWebHost) {
  const std::string fallback = std::string("http://") + kDefaultServiceHost + "/service.aspx";
  const struct {
    std::optional<std::string> host;
    std::string address;
  } cases[] = {
      {std::nullopt, fallback},
      {"", fallback},
      {"support.example.org", "http://support.example.org/service.aspx"},
      {"support.example.org:8080", "http://support.example.org:8080/service.aspx"},
      {"https://s.example.org/", "https://s.example.org/service.aspx"},
      {"HTTPS://s.example.org//", "https://s.example.org/service.aspx"},
      {"http://s.example.org/help/v1?a=1&b=%20", "http://s.example.org/help/v1?a=1&b=%20/service.aspx"},
      {"10.0.0.7", "http://10.0.0.7/service.aspx"},
  };
  for (const auto& c : cases) EXPECT_EQ(serviceAddress(c.host), c.address) << c.host.value_or("(none)");
}

// The variable overrides cfg.ini's [Help] ServiceHost; an empty one does not.
TEST(ServicePage, VariableWinsOverTheSettingsFile) {
  // A non-empty first argument wins; an empty one counts as unset, and with both unset or empty no
  // host is chosen.
  EXPECT_EQ(chosenServiceHost("env.example", "ini.example"), "env.example");
  EXPECT_EQ(chosenServiceHost("", "ini.example"), "ini.example");
  EXPECT_EQ(chosenServiceHost(std::nullopt, "ini.example"), "ini.example");
  EXPECT_EQ(chosenServiceHost(std::nullopt, ""), std::nullopt);
  EXPECT_EQ(chosenServiceHost(std::nullopt, std::nullopt), std::nullopt);
}

// The shell opens whatever it is handed: a program, a file, a share or a
// protocol handler. Only an http or https address passes; the rest, and a
// host that would split the command line, falls back to the default host.
TEST(ServicePage, AnythingButAWebAddressFallsBackToTheDefault) {
  const std::string fallback = std::string("http://") + kDefaultServiceHost + "/service.aspx";
  // Covers non-web schemes, network shares and drive paths, blanks, quotes, tabs and control
  // bytes, a non-numeric or too long port, a host starting with a hyphen or dot, a non-ASCII host,
  // a backslash, angle brackets or user part in the path, and an empty port.
  for (const char* host : {"file:///c:/windows/system32/calc.exe", "FILE://server/share", "\\\\server\\share\\x.exe",
                           "c:\\evil.exe", "c:/evil.exe", "ms-settings:privacy", "javascript:alert(1)",
                           "ftp://files.example.org", "mailto:a@example.org", "http://", "https:///x", "://x.example",
                           "a.example c:\\evil.exe", "a.example\"x", "a.example\tb", "a\x7F", "host:80x",
                           "host:123456", "-flag.example", ".example", "\xD6\xD0.example", "http://a.example/\\x",
                           "http://a.example/<x>", "user@a.example", "http://a.example:/x"}) {
    EXPECT_EQ(serviceAddress(std::string(host)), fallback) << host;
  }
}

// The program path is quoted even without blanks, and an empty argument leaves no trailing blank.
TEST(ServicePage, ProgramPathIsQuotedAheadOfItsArgument) {
  EXPECT_EQ(quotedCommandLine("C:\\Program Files\\x.exe", "http://a.example/service.aspx"),
            "\"C:\\Program Files\\x.exe\" http://a.example/service.aspx");
  EXPECT_EQ(quotedCommandLine("C:\\Windows\\msinfo32.exe", ""), "\"C:\\Windows\\msinfo32.exe\"");
}

// Full means a letter drive, a colon and either slash, or a leading double backslash.
// Drive-relative "C:x", root-relative "\x", dot-relative paths and a digit in place of the drive
// letter all fail.
TEST(ServicePage, OnlyDriveRootedAndNetworkPathsAreFull) {
  const struct {
    const char* path;
    bool full;
  } cases[] = {
      {"C:\\Windows\\explorer.exe", true}, {"d:/tools/msinfo32.exe", true}, {"\\\\server\\share\\m.exe", true},
      {"explorer.exe", false},              {"C:explorer.exe", false},       {"\\explorer.exe", false},
      {".\\explorer.exe", false},          {"", false},                      {"\\MSINFO32.EXE", false},
      {"1:\\x.exe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isFullPath(c.path), c.full) << c.path;
}

TEST(FileFilter, BarsBecomeZerosAndTheListEndsWithTwo) {
  // sizeof counts the literal's own terminator, so the expected text ends in two zeros.
  const char expected[] = "升级文件(*.mub)\0*.mub\0";  // the literal adds the last zero
  EXPECT_EQ(ui::doubleZeroFilter("升级文件(*.mub)|*.mub"), std::string(expected, sizeof(expected)));
  const char twoPairs[] = "a\0*.a\0b\0*.b\0";
  EXPECT_EQ(ui::doubleZeroFilter("a|*.a|b|*.b"), std::string(twoPairs, sizeof(twoPairs)));
}

}  // namespace
}  // namespace veltrin
