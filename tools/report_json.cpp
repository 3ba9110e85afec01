/*
 * Parses one JSON text by recursive descent into a JsonValue tree, failing the whole text on any
 * error. document() starts parseValue at depth 0, which dispatches on the first character to the
 * object, array, string, literal or number reader; containers recurse with depth plus one, and all
 * readers advance one shared cursor over the borrowed text. Strings are decoded to UTF-8,
 * surrogate pairs included, and the member lookups then read the finished tree.
 */
#include "tools/report_json.h"

#include <cstdlib>

namespace veltrin::mubtool {

namespace {

// Holds only a reference to the text, so the text must outlive the parser; parseJson's single
// expression keeps it alive.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  // Only blanks may follow the value, so "{} x" or two values on one line yield nothing.
  std::optional<JsonValue> document() {
    JsonValue value;
    if (!parseValue(value, 0)) return std::nullopt;
    skipBlanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  bool take(char c) {
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Matches the literal exactly at the cursor without skipping blanks; callers skip them first.
  bool word(const char* w) {
    const std::string expected(w);
    if (text_.compare(at_, expected.size(), expected) != 0) return false;
    at_ += expected.size();
    return true;
  }

  // A value inside 17 enclosing arrays or objects fails while 16 are accepted, since each
  // container passes depth plus one to its contents.
  bool parseValue(JsonValue& v, int depth) {
    if (depth > kJsonMaxDepth) return false;
    skipBlanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return parseObject(v, depth);
    if (c == '[') return parseArray(v, depth);
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return parseString(v.text);
    }
    if (word("null")) return (v.kind = JsonValue::Kind::Null), true;
    if (word("true")) return (v.kind = JsonValue::Kind::Bool), (v.boolean = true), true;
    if (word("false")) return (v.kind = JsonValue::Kind::Bool), (v.boolean = false), true;
    return parseNumber(v);
  }

  bool parseObject(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Object;
    ++at_;
    if (take('}')) return true;
    do {
      skipBlanks();
      std::string name;
      // Names must be strings; duplicate names are all kept in order, and member() finds the
      // first.
      if (at_ >= text_.size() || text_[at_] != '"' || !parseString(name) || !take(':')) return false;
      JsonValue member;
      if (!parseValue(member, depth + 1)) return false;
      v.members.emplace_back(std::move(name), std::move(member));
    } while (take(','));
    // A comma must be followed by another member, so a trailing comma as in {"a": 1,} fails.
    return take('}');
  }

  bool parseArray(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Array;
    ++at_;
    if (take(']')) return true;
    do {
      JsonValue item;
      if (!parseValue(item, depth + 1)) return false;
      v.items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }

  // Follows JSON's number grammar: optional minus, digits, then an optional fraction and exponent
  // that each need digits, so "+1", ".5" and "1." fail; strtod then converts exactly the matched
  // span.
  bool parseNumber(JsonValue& v) {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    auto digits = [&] {
      const size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (!digits()) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    v.kind = JsonValue::Kind::Number;
    v.number = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
    return true;
  }

  // Reads exactly four hex digits of either case; the cursor moves on even past an invalid one,
  // and that invalid digit fails the whole parse.
  bool hex4(uint32_t& value) {
    if (at_ + 4 > text_.size()) return false;
    value = 0;
    for (int n = 0; n < 4; ++n) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // Encodes a code point in one to four bytes; for example 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9
  // (0x80 | 0x29).
  static void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool parseString(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Unescaped control bytes below 0x20 are refused, while bytes from 0x80 up are copied
      // through as they are.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          appendUtf8(out, cp);
          break;
        }
        default: return false;
      }
    }
    return false;  // no closing quote: a torn text
  }

  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

// Searches linearly in written order and returns the first member of that name.
const JsonValue* JsonValue::member(const std::string& name) const {
  if (kind != Kind::Object) return nullptr;
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

// Missing, non-string and empty members all give an empty text, so callers that need to know about
// presence test member() instead.
std::string JsonValue::textOf(const std::string& name) const {
  const JsonValue* v = member(name);
  return v != nullptr && v->kind == Kind::String ? v->text : std::string();
}

std::optional<JsonValue> parseJson(const std::string& text) { return Parser(text).document(); }

}  // namespace veltrin::mubtool
