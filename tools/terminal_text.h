#pragma once
// Texts on their way to a terminal: what came from a machine, a package or a
// log must not move the cursor, change colours or hide text, and a row must
// fit the terminal's width in columns (a Chinese character takes two).
#include <string>

namespace veltrin::mubtool {

// Control characters shown escaped: C0 and DEL as "\xNN", C1 and the
// invisible direction and layout marks as "\uNNNN". A backslash stays as it
// is. Bytes that are not UTF-8 come out as "\xNN" too.
std::string terminalSafe(const std::string& utf8);

// The columns a terminal gives the text: two for wide (East Asian) characters,
// none for combining marks, one for the rest. Meant for terminal-safe text.
size_t displayWidth(const std::string& utf8);

// The longest start of the text that fits `columns`, cut between characters.
std::string cutToWidth(const std::string& utf8, size_t columns);
// The longest end of the text that fits `columns`, after a leading "…" when
// it had to be cut (a port name's end tells the ports apart).
std::string keepEndInWidth(const std::string& utf8, size_t columns);

// Padded with blanks to `columns`, on the right or (for figures) the left.
std::string padRight(const std::string& utf8, size_t columns);
std::string padLeft(const std::string& utf8, size_t columns);

// The text on one line: CR dropped, each run of line ends one blank, no
// trailing blank (the window's texts hold line breaks).
std::string oneLine(const std::string& utf8);

}  // namespace veltrin::mubtool
