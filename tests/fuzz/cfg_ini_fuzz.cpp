// cfg.ini as start-up and exit see it: any file content through the settings
// decisions over an in-memory private-profile document. The first input byte
// says whether the file exists; the rest is the file.
#include <optional>
#include <string>
#include <vector>

#include "app/ini_document.h"
#include "app/settings.h"
#include "ui/path_text.h"
#include "fuzz_target.h"

using namespace veltrin;

namespace {

class DocumentProfile : public Profile {
 public:
  DocumentProfile(bool exists, const std::string& bytes) : exists_(exists), document_(bytes) {}
  ProfileState state() override { return exists_ ? ProfileState::kReadable : ProfileState::kAbsent; }
  std::optional<std::string> read(const std::string& section, const std::string& key) override {
    return exists_ ? document_.get(section, key) : std::nullopt;
  }
  void write(const std::string& section, const std::string& key, const std::string& value) override {
    exists_ = true;
    document_.set(section, key, value);
  }
  const IniDocument& document() const { return document_; }

 private:
  bool exists_;
  IniDocument document_;
};

const std::vector<std::string> kBaudEntries = {"4800",  "9600",  "19200",  "38400",
                                               "51200", "57600", "102400", "115200"};

// A value that the document stores and gives back unchanged: one line, no
// surrounding blanks, no surrounding pair of quotes (the reader strips them),
// and not empty (an empty value is never stored).
bool plainValue(const std::string& value) {
  if (value.empty() || value.find_first_of("\r\n") != std::string::npos) return false;
  const char first = value.front();
  const char last = value.back();
  // The reader's blanks: space, tab, vertical tab, form feed, Ctrl-Z.
  const std::string blanks(" \t\v\f\x1A");
  if (blanks.find(first) != std::string::npos || blanks.find(last) != std::string::npos) return false;
  return !(value.size() >= 2 && first == last && (first == '"' || first == '\''));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool exists = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  DocumentProfile profile(exists, text);

  const LoadedSettings loaded = loadSettings(profile, kBaudEntries, "C:\\Program Files\\Veltrin");
  fuzz::require(loaded.baudIndex >= -1 && loaded.baudIndex < static_cast<int>(kBaudEntries.size()),
                "the selection is an entry or none");
  // After start-up the file holds a baud rate and a count (a reset wrote them).
  const auto baud = profile.read(kPortSection, kBaudRateKey);
  const auto count = profile.read(kImportHistorySection, kCountKey);
  fuzz::require(baud && !baud->empty() && count && !count->empty(), "start-up leaves both settings set");
  fuzz::require(loaded.count == *count, "the counter shows the stored count");

  // The document's text reads back the same.
  const IniDocument again(profile.document().bytes());
  fuzz::require(again.get(kPortSection, kBaudRateKey) == baud, "the written file reads back");

  // The exit sequence with what the window shows: the rest of the input cut in three.
  const size_t third = text.size() / 3;
  const ShownSettings shown{text.substr(0, third), text.substr(third, third), text.substr(2 * third)};
  storeSettings(profile, shown);
  if (plainValue(shown.baudRate)) {
    fuzz::require(profile.read(kPortSection, kBaudRateKey) == shown.baudRate, "the baud rate is stored");
  }
  if (plainValue(shown.count)) {
    fuzz::require(profile.read(kImportHistorySection, kCountKey) == shown.count, "the count is stored");
  }
  if (plainValue(shown.filePath) && !ui::isUnicodePathText(shown.filePath)) {
    fuzz::require(profile.read(kHistorySection, kFilePathKey) == shown.filePath, "the path is stored");
  }
  return 0;
}
