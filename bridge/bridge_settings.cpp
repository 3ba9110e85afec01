#include "bridge/bridge_settings.h"

#include <cctype>

#include "bridge/text_util.h"

namespace veltrin::bridge {

namespace {

std::string unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Users copy examples that explain a value after it: a ';' that follows a
// blank, or opens the value, starts a comment, outside a quoted value. A ';' inside a value (a
// path "C:\a;b") stays, and GBK never uses the byte as a character's part.
std::string withoutComment(const std::string& value) {
  if (!value.empty() && value.front() == ';') return {};
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
    const size_t close = value.find(value.front(), 1);
    if (close != std::string::npos) {
      const std::string after = trimBlanks(value.substr(close + 1));
      if (after.empty() || after.front() == ';') return value.substr(0, close + 1);
    }
  }
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) return trimBlanks(value.substr(0, i));
  }
  return value;
}

}  // namespace

BridgeSettings parseBridgeSettings(const std::string& text) {
  BridgeSettings settings;
  std::string section;
  size_t start = 0;
  // A UTF-8 byte order mark would glue itself to the first section name.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimBlanks(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      section = close == std::string::npos ? std::string() : trimBlanks(line.substr(1, close - 1));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trimBlanks(line.substr(0, equals));
    const std::string value = unquote(withoutComment(trimBlanks(line.substr(equals + 1))));
    if (key.empty()) continue;
    if (equalsIgnoringCase(section, kBridgeSection)) {
      if (equalsIgnoringCase(key, kPortKey)) {
        settings.port = value.empty() ? std::string(kDefaultPort) : value;
      } else if (equalsIgnoringCase(key, kTraceKey)) {
        settings.tracePath = value;
      } else if (equalsIgnoringCase(key, kSimDumpKey)) {
        settings.simDumpPath = value;
      }
    } else if (equalsIgnoringCase(section, kMachineSection)) {
      settings.machine.emplace_back(key, value);
    }
  }
  return settings;
}

std::string effectivePort(const BridgeSettings& settings, const char* environmentValue) {
  if (environmentValue != nullptr) {
    const std::string value = trimBlanks(environmentValue);
    if (!value.empty()) return value;
  }
  return settings.port;
}

}  // namespace veltrin::bridge
