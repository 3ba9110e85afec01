// mubtool's pieces (SHA-256, JSON, GBK conversion) and its commands in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package/package_key.h"
#include "package/package_writer.h"
#include "tools/console_text.h"
#include "tools/file_bytes.h"
#include "tools/json_text.h"
#include "tools/mubtool_commands.h"
#include "tools/sha256.h"

namespace veltrin::mubtool {
namespace {

// Narrow literals are GBK in this program; u8 literals stay UTF-8.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Hashes the string's bytes exactly as stored, so a narrow literal is hashed in the program's
// narrow encoding and an empty string gives the digest of zero bytes.
std::string sha256Of(const std::string& text) {
  return sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The empty input tests padding alone, and the million-byte input sends many blocks through a
// single sha256Hex call.
TEST(Sha256, Fips180Vectors) {
  EXPECT_EQ(sha256Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256Of(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // 55 and 56 bytes straddle the one-block / two-block padding edge.
  EXPECT_EQ(sha256Of(std::string(55, 'a')), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
  // 56 bytes leave no room in one 64-byte block for the 0x80 byte and the 8-byte length (56 + 1 +
  // 8 = 65), so padding spills into a second block, while 55 + 1 + 8 = 64 just fits.
  EXPECT_EQ(sha256Of(std::string(56, 'a')), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
}

TEST(JsonString, Escapes) {
  struct Case {
    std::string in;
    std::string out;
  } const cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\r\n\t", "\"\\r\\n\\t\""},
      {std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
      {utf8(u8"硬件/V2"), utf8(u8"\"硬件/V2\"")},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonString(c.in), c.out);
}

// utf8ToGbk signals failure by returning false, while gbkToUtf8 always returns a string, as the
// lossy case shows.
TEST(GbkConversion, BothWaysAndFailures) {
  std::string gbk;
  ASSERT_TRUE(utf8ToGbk(utf8(u8"中文 A1"), gbk));
  EXPECT_EQ(gbk, "\xd6\xd0\xce\xc4 A1");
  EXPECT_EQ(gbk, "中文 A1");  // the compiler's GBK agrees
  EXPECT_EQ(gbkToUtf8(gbk), utf8(u8"中文 A1"));

  // U+1F600 has no GBK form, and 0xFF 0xFE is not valid UTF-8; both must return false rather than
  // substitute.
  EXPECT_FALSE(utf8ToGbk(utf8(u8"\U0001F600"), gbk)) << "no GBK form";
  EXPECT_FALSE(utf8ToGbk("\xff\xfe", gbk)) << "not UTF-8";
  // A lead byte at the end has no character: the output is still text.
  const std::string lossy = gbkToUtf8("A\xd6");
  // The 'A' survives, and at least one more byte follows it, so the lone trailing lead byte
  // becomes some text rather than being dropped or ending the conversion.
  ASSERT_FALSE(lossy.empty());
  EXPECT_EQ(lossy[0], 'A');
  EXPECT_GT(lossy.size(), 1u);
}

// Gives each test its own folder under the system temp directory, named after the test, and
// removes it afterwards, together with anything a failed test left in it.
class MubtoolCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("mubtool_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A UTF-8 path inside the test folder.
  std::string path(const std::string& utf8Name) const {
    // The folder is taken as UTF-8 and copied byte for byte into a std::string, so the joined path
    // is UTF-8 like the names passed in.
    const std::u8string base = dir_.u8string();
    return std::string(base.begin(), base.end()) + "/" + utf8Name;
  }
  std::string writeFile(const std::string& utf8Name, const Bytes& bytes) const {
    const std::string p = path(utf8Name);
    // EXPECT rather than ASSERT: a failed write is reported but the path is still returned, so the
    // test carries on and fails later on the command's result.
    EXPECT_TRUE(writeFileBytes(p, bytes));
    return p;
  }

  std::filesystem::path dir_;
};

// Packs an image under non-ASCII texts and a non-ASCII file name, then reads the package back as
// JSON and as text; the software version holds a quote and a backslash so JSON escaping is tested.
TEST_F(MubtoolCommands, PackThenInspectChineseTexts) {
  Bytes image(4096);
  // n ^ (n >> 8) keeps the pattern from repeating every 256 bytes: n = 256 gives 257, stored as 1
  // rather than 0.
  for (size_t n = 0; n < image.size(); ++n) image[n] = static_cast<uint8_t>(n ^ (n >> 8));
  const std::string imagePath = writeFile("image.bin", image);
  const std::string out = path(utf8(u8"升级包.mub"));

  const MubtoolResult packed = runMubtool({"pack", "--id", utf8(u8"程序编号-A1"), "--hw", utf8(u8"硬件 V2"), "--sw",
                                           utf8(u8"软件 \"3.0\"\\"), "--image", imagePath, "-o", out});
  ASSERT_EQ(packed.exitCode, kExitSuccess) << packed.err;

  const MubtoolResult json = runMubtool({"inspect", "--json", out});
  ASSERT_EQ(json.exitCode, kExitSuccess) << json.err;
  // Field order, spacing and the final newline are compared exactly; the image hash is computed
  // here from the same bytes.
  EXPECT_EQ(json.out, utf8(u8"{\"program_number\": \"程序编号-A1\", \"hardware_version\": \"硬件 V2\", "
                           u8"\"software_version\": \"软件 \\\"3.0\\\"\\\\\", \"image_length\": 4096, "
                           u8"\"image_sha256\": \"") +
                          sha256Hex(image.data(), image.size()) + "\"}\n");

  const MubtoolResult text = runMubtool({"inspect", out});
  EXPECT_EQ(text.exitCode, kExitSuccess);
  // The text output is only searched for two lines, so its other lines and their order are left
  // free.
  EXPECT_NE(text.out.find(utf8(u8"program number: 程序编号-A1\n")), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("image length: 4096\n"), std::string::npos) << text.out;
}

// Each kind of bad input maps to its own exit code: damage, format errors, and usage or file
// errors are told apart.
TEST_F(MubtoolCommands, InspectOutcomes) {
  const std::string key = packageKey();
  Bytes damaged = writePackage(packageFields("P", "H", "S", Bytes{1, 2, 3}), key);
  // Flips one bit three bytes before the end, so the package keeps its full length yet must be
  // reported as damaged.
  damaged[damaged.size() - 3] ^= 0x40;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
  } const cases[] = {
      {"valid", {"inspect", writeFile("ok.mub", writePackage(packageFields("P", "H", "S", Bytes{1}), key))},
       kExitSuccess},
      {"damaged", {"inspect", writeFile("damaged.mub", damaged)}, kExitIllegalOrDamaged},
      {"empty file", {"inspect", writeFile("empty.mub", Bytes{})}, kExitIllegalOrDamaged},
      {"no hardware version",
       {"inspect", writeFile("nohw.mub", writePackageBody(toBytes("id=P\r\nFirmware=S\r\ndata=00"), key))},
       kExitFormatError},
      {"empty image", {"inspect", writeFile("noimage.mub", writePackage(packageFields("P", "H", "S", Bytes{}), key))},
       kExitFormatError},
      {"missing file", {"inspect", path("absent.mub")}, kExitUsageOrIo},
      {"no file", {"inspect"}, kExitUsageOrIo},
      {"two files", {"inspect", "a", "b"}, kExitUsageOrIo},
  };
  for (const Case& c : cases) {
    const MubtoolResult r = runMubtool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    // Every failure must leave standard output empty and start its standard error with "mubtool:
    // "; rfind from position 0 tests only that prefix.
    if (c.exitCode != kExitSuccess) {
      EXPECT_TRUE(r.out.empty()) << c.what;
      ASSERT_FALSE(r.err.empty()) << c.what;
      EXPECT_EQ(r.err.rfind("mubtool: ", 0), 0u) << c.what;
    }
  }
}

// Each refusal must give the usage-or-I/O code and a message and leave no out.mub behind, so pack
// has to check every input before it writes the output.
TEST_F(MubtoolCommands, PackRefusals) {
  const std::string image = writeFile("image.bin", Bytes{0xAA, 0xBB});
  const std::string empty = writeFile("empty.bin", Bytes{});
  const std::string out = path("out.mub");
  // One byte over the 128-byte limit the case names.
  const std::string long129(129, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } const cases[] = {
      {"no command", {}},
      {"unknown command", {"unpack"}},
      {"missing -o", {"pack", "--id", "1", "--hw", "2", "--sw", "3", "--image", image}},
      {"option without value", {"pack", "--id"}},
      {"unknown option", {"pack", "--id", "1", "--hw", "2", "--sw", "3", "--image", image, "-o", out, "--x", "y"}},
      {"no GBK form", {"pack", "--id", utf8(u8"\U0001F600"), "--hw", "2", "--sw", "3", "--image", image, "-o", out}},
      {"empty text", {"pack", "--id", "", "--hw", "2", "--sw", "3", "--image", image, "-o", out}},
      {"text over 128 bytes", {"pack", "--id", long129, "--hw", "2", "--sw", "3", "--image", image, "-o", out}},
      {"line break in a text", {"pack", "--id", "1\r\nx", "--hw", "2", "--sw", "3", "--image", image, "-o", out}},
      {"later text holding an earlier key", {"pack", "--id", "1", "--hw", "2", "--sw", "id=3", "--image", image, "-o", out}},
      {"empty image", {"pack", "--id", "1", "--hw", "2", "--sw", "3", "--image", empty, "-o", out}},
      {"missing image", {"pack", "--id", "1", "--hw", "2", "--sw", "3", "--image", path("none"), "-o", out}},
  };
  for (const Case& c : cases) {
    const MubtoolResult r = runMubtool(c.args);
    EXPECT_EQ(r.exitCode, kExitUsageOrIo) << c.what;
    EXPECT_FALSE(r.err.empty()) << c.what;
    // out.mub is looked up through dir_, which names the same file as out.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_) / "out.mub")) << c.what;
  }
}

// Help exits 0 with the usage on standard output, whatever else is given;
// the command itself never runs (an absent package is not read).
TEST(MubtoolHelp, CommandUsageAndTheList) {
  // firstLine is matched as a prefix of standard output, so a trailing space in it means the usage
  // line must go on after the command name.
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  } const cases[] = {
      {{"--help"}, "usage: mubtool COMMAND"},
      {{"-h"}, "usage: mubtool COMMAND"},
      {{"pack", "--help"}, "usage: mubtool pack "},
      {{"inspect", "-h"}, "usage: mubtool inspect "},
      {{"ports", "--help"}, "usage: mubtool ports"},
      {{"identify", "-h"}, "usage: mubtool identify "},
      {{"upgrade", "--help"}, "usage: mubtool upgrade "},
      {{"upgrade", "absent.mub", "--port", "auto", "-h"}, "usage: mubtool upgrade "},
  };
  for (const Case& c : cases) {
    const MubtoolResult r = runMubtool(c.args);
    EXPECT_EQ(r.exitCode, kExitSuccess) << testing::PrintToString(c.args);
    EXPECT_EQ(r.out.rfind(c.firstLine, 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
  // The general help must list every command on its own indented line, found as a newline, two
  // spaces, the name and a space.
  const std::string list = runMubtool({"--help"}).out;
  for (const char* command : {"pack", "inspect", "ports", "identify", "upgrade"})
    EXPECT_NE(list.find("\n  " + std::string(command) + " "), std::string::npos) << command << " not listed";
  // The identify help must show 38400 as its default rate.
  EXPECT_NE(runMubtool({"identify", "--help"}).out.find("(default 38400)"), std::string::npos);
}

}  // namespace
}  // namespace veltrin::mubtool
