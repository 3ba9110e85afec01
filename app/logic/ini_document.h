#pragma once
// A private-profile text held in memory: "[Section]" lines open sections,
// "key=value" lines hold settings. Section and key names match without
// regard to ASCII letter case; values are trimmed of blanks and tabs. Lines
// the document does not touch keep their bytes.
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
  // Replaces the key's line, or adds the key at the end of its section, or
  // adds the section at the end of the document.
  void set(const std::string& section, const std::string& key, const std::string& value);
  // Lines joined by "\r\n", each one ended.
  std::string bytes() const;

 private:
  // Index of the section's header line, or npos.
  size_t findSection(const std::string& section) const;
  // One past the section's last line.
  size_t sectionEnd(size_t header) const;
  std::optional<size_t> findKey(size_t header, const std::string& key) const;

  std::vector<std::string> lines_;
};

}  // namespace veltrin
