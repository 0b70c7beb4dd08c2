/*
 * Prints Dictionaries and Variants as compact JSON. ModeOf turns the mode number into an escape
 * choice for names and for texts. JsonPrinter walks a store or value recursively into one output
 * string: names and texts go through AppendText, dates through AppendDate, and nested objects and
 * arrays back through Store, Value and Array. A container that open_.Enter refuses prints as null.
 * Every step checks the output size against kOutputBudget and appends nothing once past it, and
 * Finished then returns "" for the whole text.
 */
#include "serialization/json/json_text.h"

#include <charconv>

#include "serialization/byte_io.h"
#include "serialization/coercion.h"
#include "serialization/date_time.h"
#include "serialization/dictionary/dictionary.h"
#include "serialization/utf8.h"

namespace yz {
namespace {

enum class Escape { None, Json, Unicode };

struct Mode {
  Escape names;
  Escape texts;
};

Mode ModeOf(int32_t mode, bool given) {
  // With no mode given, the switch sees 0: ModeOf(2, true) escapes texts but leaves names raw,
  // while ModeOf(2, false) escapes nothing.
  switch (given ? mode : 0) {
    case 1:
      return {Escape::Json, Escape::Json};
    case 2:
      return {Escape::None, Escape::Unicode};
    case 3:
      return {Escape::Unicode, Escape::Unicode};
    default:
      return {Escape::None, Escape::None};
  }
}

void AppendJsonEscaped(std::string& out, std::string_view text) {
  // Works byte by byte, so the bytes of multi-byte UTF-8 sequences take the default branch and
  // pass through unchanged.
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '/':
        out += "\\/";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += c;
        break;
    }
  }
}

void AppendUnit(std::string& out, uint32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char escaped[6] = {
      '\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
  out.append(escaped, sizeof escaped);
}

void AppendUnicodeEscaped(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // NextCodePoint advances at by one byte or more on every call, so the loop ends even on
    // invalid input.
    int32_t cp = NextCodePoint(text, at);
    if (cp < 0) cp = 0xFFFD;  // as the code-page conversion replaces a bad byte
    // Code points past U+FFFF become a surrogate pair: for U+1F600, v = 0xF600, high 0xD800 + 0x3D
    // = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
      AppendUnit(out, 0xD800 + (v >> 10));
      AppendUnit(out, 0xDC00 + (v & 0x3FF));
    } else {
      AppendUnit(out, static_cast<uint32_t>(cp));
    }
  }
}

void AppendText(std::string& out, std::string_view text, Escape escape) {
  switch (escape) {
    case Escape::None:
      out += text;
      break;
    case Escape::Json:
      AppendJsonEscaped(out, text);
      break;
    case Escape::Unicode:
      AppendUnicodeEscaped(out, text);
      break;
  }
}

void AppendInt(std::string& out, int value) {
  // Twelve chars hold any 32-bit int: ten digits and a sign.
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  out.append(digits, end);
}

// 2013年11月19日, then the hour, minute and second down to the last that is
// not 0.
void AppendDate(std::string& out, DateTimeValue value) {
  // Parts are not zero-padded: 13:00:00 adds 13时, 13:05:00 adds 13时5分, and 00:00:05 adds 0时0分5秒.
  const CalendarTime t = SplitDate(value);
  AppendInt(out, t.year);
  out += "年";
  AppendInt(out, t.month);
  out += "月";
  AppendInt(out, t.day);
  out += "日";
  if (t.second == 0 && t.minute == 0 && t.hour == 0) return;
  AppendInt(out, t.hour);
  out += "时";
  if (t.second == 0 && t.minute == 0) return;
  AppendInt(out, t.minute);
  out += "分";
  if (t.second == 0) return;
  AppendInt(out, t.second);
  out += "秒";
}

class JsonPrinter {
 public:
  explicit JsonPrinter(Mode mode) : mode_(mode) {}

  // The text, or "" when it ran past the output budget.
  static std::string Finished(std::string& out) { return out.size() > kOutputBudget ? std::string() : std::move(out); }

  void Store(std::string& out, const DictStore& store) {
    // Checked before any output, so once past the budget every nested call returns at once;
    // Finished then discards the partial text.
    if (out.size() > kOutputBudget) return;
    // Enter gets the store's address; on refusal the store prints null and Leave is skipped,
    // keeping Enter and Leave paired.
    if (!open_.Enter(&store)) {
      out += "null";
      return;
    }
    out += '{';
    for (std::size_t i = 0; i < store.size(); ++i) {
      if (i) out += ',';
      out += '"';
      AppendText(out, store.KeyAt(i), mode_.names);
      out += "\":";
      // Members print in the store's insertion order, one name-value pair each.
      Value(out, store.ValueAt(i));
    }
    out += '}';
    open_.Leave();
  }

  void Value(std::string& out, const Variant& value) {
    using Kind = Variant::Kind;
    if (out.size() > kOutputBudget) return;
    switch (value.kind()) {
      case Kind::Number:
        AppendNumber(out, value.number(), 13);
        break;
      case Kind::Text:
        out += '"';
        AppendText(out, value.text(), mode_.texts);
        out += '"';
        break;
      case Kind::Logical:
        out += value.logical() ? "true" : "false";
        break;
      case Kind::Date:
        out += '"';
        // The calendar text from AppendDate is appended with no escaping, whatever the mode.
        AppendDate(out, value.number());
        out += '"';
        break;
      case Kind::Object: {
        // A temporary handle over the value's store; FromVariant gives a null object a fresh empty
        // store, so it prints as {}.
        Dictionary d;
        d.FromVariant(value);
        Store(out, d.store());
        break;
      }
      case Kind::Empty:
      case Kind::Error:
      case Kind::Other:
        out += "null";
        break;
      // Only the array kinds, NumberArray through VariantArray, reach here, a byte block among
      // them.
      default:
        Array(out, value);
        break;
    }
  }

  void Array(std::string& out, const Variant& value) {
    if (out.size() > kOutputBudget) return;
    // Arrays have no store address, so nullptr is passed; a refusal still prints null.
    if (!open_.Enter(nullptr)) {
      out += "null";
      return;
    }
    out += '[';
    // A byte block prints as numbers 0 to 255: bytes 0x41 and 0xFF give [65,255].
    if (value.IsByteBlock()) {
      for (std::size_t i = 0; i < value.text().size(); ++i) {
        if (i) out += ',';
        AppendInt(out, static_cast<unsigned char>(value.text()[i]));
      }
    } else {
      bool first = true;
      for (const Variant& element : value.elements()) {
        if (!first) out += ',';
        first = false;
        Value(out, element);
      }
    }
    out += ']';
    open_.Leave();
  }

 private:
  Mode mode_;
  OpenContainers open_;
};

}  // namespace

std::string Dictionary::ToJson(int32_t mode, bool modeGiven) {
  std::string out;
  // store() creates the store if needed, so a fresh handle prints {}.
  JsonPrinter(ModeOf(mode, modeGiven)).Store(out, store());
  return JsonPrinter::Finished(out);
}

std::string JsonValueText(const Variant& value, int32_t mode, bool modeGiven) {
  std::string out;
  JsonPrinter(ModeOf(mode, modeGiven)).Value(out, value);
  return JsonPrinter::Finished(out);
}

std::string JsonArrayText(const Variant& value, int32_t mode) {
  std::string out;
  // Here the mode always counts as given, unlike ToJson and JsonValueText.
  JsonPrinter(ModeOf(mode, true)).Array(out, value);
  return JsonPrinter::Finished(out);
}

std::string EscapeJsonText(std::string_view text) {
  std::string out;
  AppendJsonEscaped(out, text);
  return out;
}

std::string UnicodeEscapeText(std::string_view text) {
  std::string out;
  AppendUnicodeEscaped(out, text);
  return out;
}

}  // namespace yz
