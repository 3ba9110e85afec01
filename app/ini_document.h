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
// Lines the document does not touch keep their bytes.
#include <optional>
#include <string>
#include <vector>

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
  // Index of the first header line of the section, or npos.
  size_t findSection(const std::string& section) const;
  // One past the section's last line.
  size_t sectionEnd(size_t header) const;
  std::optional<size_t> findKey(size_t header, const std::string& key) const;

  std::vector<std::string> lines_;
};

}  // namespace veltrin
