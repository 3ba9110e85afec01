#pragma once
// A small JSON reader for the audit log's lines: one value per text, nested
// at most a few levels deep, strings decoded to UTF-8. Anything it does not
// understand makes the whole text unreadable, never a partial value.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrin::mubtool {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // String
  std::vector<JsonValue> items;  // Array
  std::vector<std::pair<std::string, JsonValue>> members;  // Object, in order

  // The member's value, or null when this is no object or has no such member.
  const JsonValue* member(const std::string& name) const;
  // The member's text when it is a string, else empty.
  std::string textOf(const std::string& name) const;
};

// Deeper nesting than this is refused (an audit line has two levels).
inline constexpr int kJsonMaxDepth = 16;

std::optional<JsonValue> parseJson(const std::string& text);

}  // namespace veltrin::mubtool
