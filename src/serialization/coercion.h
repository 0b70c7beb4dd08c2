#pragma once
// Conversions of a Variant to one type, as the Dictionary's typed getters and
// the codecs use them. A conversion that fails gives the type's zero value:
// 0, "", false, no store, no bytes, and for a date the earliest date.
//
//   from \ to  number            text                     logical
//   empty      0                 ""                       false
//   number     itself            15 significant digits    not 0
//   text       full decimal      itself                   "true"/"false" (any
//              parse, else 0                              case) or a number ≠ 0
//   logical    -1 / 0            "True" / "False"         itself
//   date       the day count     "YYYY-MM-DD hh:mm:ss"    not 0
//   others     fail              fail                     fail
//
// To a date: a number or a logical (-1/0) is the day count when it lies in
// the date range; a text in the form "YYYY-MM-DD" with an optional
// " hh:mm" or " hh:mm:ss"; empty gives 0 (1899-12-30); everything else fails.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "serialization/variant.h"

namespace yz {

double ToNumber(const Variant& value);
std::string ToText(const Variant& value);
bool ToBoolean(const Variant& value);
DateTimeValue ToDate(const Variant& value);
// The bytes of a byte block; anything else gives none.
std::string ToBytes(const Variant& value);
// The store an object value holds; anything else gives none.
std::shared_ptr<DictStore> ToObject(const Variant& value);

// A whole text read as a decimal number (surrounding spaces allowed), or
// nothing.
std::optional<double> ParseDecimal(std::string_view text);
// A number in at most `digits` significant digits, "%g" style, locale-free.
void AppendNumber(std::string& out, double value, int digits);

}  // namespace yz
