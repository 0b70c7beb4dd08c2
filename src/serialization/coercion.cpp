/*
 * Converts a Variant to one target type. Each To* function switches on the kind and falls back to
 * that type's zero value. Numbers are parsed and printed with from_chars and to_chars, so results
 * do not depend on the locale. Dates are parsed from a fixed "year-month-day
 * [hour:minute[:second]]" form using small field readers that advance a string_view.
 */
#include "serialization/coercion.h"

#include <charconv>
#include <cmath>

#include "serialization/date_time.h"

namespace yz {
namespace {

using Kind = Variant::Kind;

// Only spaces and tabs are trimmed; newlines and other whitespace stay and make parsing fail.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// lowerWord must already be lowercase; only ASCII A–Z are folded.
bool EqualsNoCase(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lowerWord[i]) return false;
  }
  return true;
}

void AppendPadded(std::string& out, int value, int width) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  // Zeros pad to width but never cut: 7 at width 2 gives "07", and 12345 at width 4 stays "12345".
  for (auto n = end - digits; n < width; ++n) out += '0';
  out.append(digits, end);
}

// Reads an unsigned decimal field, advancing text past it.
bool TakeField(std::string_view& text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars for int accepts a leading '-', so it is refused here; a field too large for int
  // also fails.
  if (ec != std::errc() || end == text.data() || text.front() == '-') return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<DateTimeValue> ParseDate(std::string_view text) {
  text = TrimSpaces(text);
  CalendarTime f;
  // Fields take any number of digits, so single-digit months, days, hours and minutes are
  // accepted.
  if (!TakeField(text, f.year) || !TakeChar(text, '-') || !TakeField(text, f.month) || !TakeChar(text, '-') ||
      !TakeField(text, f.day)) {
    return std::nullopt;
  }
  if (TakeChar(text, ' ')) {
    if (!TakeField(text, f.hour) || !TakeChar(text, ':') || !TakeField(text, f.minute)) return std::nullopt;
    // Seconds are optional, but a ':' with no digits after it fails.
    if (TakeChar(text, ':') && !TakeField(text, f.second)) return std::nullopt;
  }
  DateTimeValue out;
  // Any text left after the fields fails, and MakeDate rejects out-of-range or impossible fields.
  if (!text.empty() || !MakeDate(f, out)) return std::nullopt;
  return out;
}

std::optional<DateTimeValue> DayCountAsDate(double days) {
  // The negated test also rejects NaN, and the exclusive upper bound allows any time on the last
  // day.
  if (!(days >= kEarliestDate && days < kLatestDate + 1.0)) return std::nullopt;
  return days;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  text = TrimSpaces(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Digits or a point must come first: no "inf", "nan" or second sign.
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return std::nullopt;
  double value = 0;
  // Exponents and a leading point are allowed: "1e3" gives 1000, and ".5" gives 0.5; the sign is
  // applied afterwards, so "-0" gives -0.0.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

void AppendNumber(std::string& out, double value, int digits) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  (void)ec;  // 64 characters hold any double at up to 17 digits
  out.append(buffer, end);
}

double ToNumber(const Variant& value) {
  switch (value.kind()) {
    case Kind::Number:
    case Kind::Date:
      return value.number();
    case Kind::Logical:
      // true becomes -1, following the table in the header.
      return value.logical() ? -1 : 0;
    case Kind::Text:
      return ParseDecimal(value.text()).value_or(0);
    default:
      return 0;
  }
}

std::string ToText(const Variant& value) {
  std::string out;
  switch (value.kind()) {
    case Kind::Number:
      // Fifteen digits hide binary noise: 0.1 + 0.2 prints as "0.3".
      AppendNumber(out, value.number(), 15);
      break;
    case Kind::Text:
      out = value.text();
      break;
    case Kind::Logical:
      out = value.logical() ? "True" : "False";
      break;
    case Kind::Date: {
      const CalendarTime t = SplitDate(value.number());
      AppendPadded(out, t.year, 4);
      out += '-';
      AppendPadded(out, t.month, 2);
      out += '-';
      AppendPadded(out, t.day, 2);
      out += ' ';
      AppendPadded(out, t.hour, 2);
      out += ':';
      AppendPadded(out, t.minute, 2);
      out += ':';
      AppendPadded(out, t.second, 2);
      break;
    }
    default:
      break;
  }
  return out;
}

bool ToBoolean(const Variant& value) {
  switch (value.kind()) {
    case Kind::Number:
    case Kind::Date:
      return value.number() != 0;
    case Kind::Logical:
      return value.logical();
    case Kind::Text: {
      const std::string_view text = TrimSpaces(value.text());
      if (EqualsNoCase(text, "true")) return true;
      if (EqualsNoCase(text, "false")) return false;
      // Other texts count as numbers: "2" is true, while "0" and "abc" are false.
      return ParseDecimal(text).value_or(0) != 0;
    }
    default:
      return false;
  }
}

DateTimeValue ToDate(const Variant& value) {
  std::optional<DateTimeValue> date;
  switch (value.kind()) {
    case Kind::Empty:
      // Empty gives day 0, not the kEarliestDate that failures give.
      return 0;
    case Kind::Date:
      return value.number();
    case Kind::Number:
    case Kind::Logical:
      // A logical true becomes -1, which lies in range, so it gives that day count.
      date = DayCountAsDate(ToNumber(value));
      break;
    case Kind::Text:
      date = ParseDate(value.text());
      break;
    default:
      break;
  }
  return date.value_or(kEarliestDate);
}

// Only byte blocks qualify; plain text gives "".
std::string ToBytes(const Variant& value) { return value.IsByteBlock() ? value.text() : std::string(); }

std::shared_ptr<DictStore> ToObject(const Variant& value) { return value.object(); }

}  // namespace yz
