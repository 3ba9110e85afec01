/*
 * Parses the leading decimal number of a text in the manner of strtod, and prints a double with at
 * most six decimals and no trailing zeros. leadingNumber skips white space and a sign, rebuilds
 * the recognised digits into a clean subject and converts that with from_chars, so any trailing
 * text is ignored.
 */
#include "upgrade/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace veltrin {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double leadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The subject is rebuilt as "digits.digits[e[-]digits]" so that the
  // conversion sees only what the decimal grammar allows.
  std::string subject;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) {
    subject += text[i++];
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    std::string fraction;
    while (j < text.size() && isDigit(text[j])) fraction += text[j++];
    // A dot counts only beside at least one digit: "5." gives 5 and ".5" gives 0.5, while "."
    // alone gives 0.
    if (digits > 0 || !fraction.empty()) {
      if (!fraction.empty()) subject += '.' + fraction;
      digits += fraction.size();
      i = j;
    }
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      if (text[j] == '-') exponent += '-';
      ++j;
    }
    // An 'e' without digits after it is left unread, so "3e" and "3e+" both give 3.
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) exponent += text[j++];
      subject += exponent;
    }
  }
  // from_chars needs a digit before the dot, so ".5" becomes "0.5".
  if (subject.front() == '.') subject.insert(subject.begin(), '0');

  double value = 0.0;
  const auto [end, error] = std::from_chars(subject.data(), subject.data() + subject.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero, as strtod does.
    const size_t e = subject.find('e');
    // Out of range with a negative exponent means too small, so "1e-400" gives 0.
    const bool tiny = e != std::string::npos && subject[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc{}) {
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string trimmedDecimal(double value) {
  char buffer[512];
  // Six fixed decimals: 2.5 prints "2.500000" and is trimmed to "2.5", and 3.0 becomes "3".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  std::string text = result.ec == std::errc{} ? std::string(buffer, result.ptr) : std::string("0");
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace veltrin
