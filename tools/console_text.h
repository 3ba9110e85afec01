#pragma once
// mubtool speaks UTF-8 on its command line and its output; packages hold GBK.
// One implementation per platform: iconv on Linux, code page 936 on Windows.
#include <string>
#include <vector>

namespace veltrin::mubtool {

// The program's arguments (without the program name) as UTF-8.
std::vector<std::string> commandLineUtf8(int argc, char** argv);

// False when the text is not valid UTF-8 or a character has no GBK form.
bool utf8ToGbk(const std::string& utf8, std::string& gbk);
// Bytes that do not form a GBK character come out as U+FFFD.
std::string gbkToUtf8(const std::string& gbk);

// UTF-8 bytes to standard output / standard error, unchanged (no CR added).
void writeOut(const std::string& utf8);
void writeErr(const std::string& utf8);

}  // namespace veltrin::mubtool
