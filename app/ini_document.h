#pragma once
// A private-profile text held in memory, read the way Windows' own profile
// reader reads cfg.ini, so that a file edited by hand means the same to us as
// to any other Windows tool:
// - a line ends at CR, LF or any run of them; the last line needs no break;
// - blanks (space, tab, vertical tab, form feed, Ctrl-Z; not the GBK
//   full-width space) around a line, a key name and a value do not count;
// - "[name]" opens a section, the name running to the line's last ']' and
//   trimmed of blanks;
// - section and key names match without regard to ASCII letter case;
// - only the first section of a name is searched, and its first key of a
//   name wins; lines without '=' and ';' lines are keys no one asks for;
// - a value enclosed in a pair of the same quote (' or ") loses the pair.
// - a UTF-8 byte order mark at the start (left there by editors) is no part
//   of the first line, and is written back in front of the text.
// Lines the document does not touch keep their bytes.
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(const std::string& bytes);

  // Nothing when the section or the key is absent; "" for an empty value.
  std::optional<std::string> get(const std::string& section, const std::string& key) const;
  // Replaces the line that get() reads, or adds the key at the end of the
  // section that get() searches, or adds the section at the end.
  void set(const std::string& section, const std::string& key, const std::string& value);
  // Lines joined by "\r\n", each one ended.
  std::string bytes() const;

 private:
  // One line of text_: [start, end), and where the next one starts.
  struct Line {
    size_t start;
    size_t end;
    size_t next;
  };
  std::optional<Line> lineAt(size_t at) const;
  std::string_view textOf(const Line& line) const;
  // The first header line of the section, or nothing.
  std::optional<Line> findSection(std::string_view section) const;
  // In the section under `header`: the key's line, or nothing; and where a
  // new key goes (after the section's last line that is not blank).
  std::optional<Line> findKey(const Line& header, std::string_view key, size_t* insertAt) const;

  // The text as read, without the byte order mark; lines are found by
  // scanning it, so a file of a million line breaks costs its own bytes and
  // nothing per line.
  std::string text_;
  std::string byteOrderMark_;  // the file's own, or empty
};

}  // namespace veltrin
