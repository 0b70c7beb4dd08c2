/*
 * Implements the reply-value tests: a value reads as a number when it is null, numeric or boolean,
 * and comparisons are exact through int64 unless a real is involved, then by double with a 1e-7
 * tolerance.
 */
#include "session/status_codes.h"

#include <cmath>

#include "session/globals.h"

namespace yz {
namespace {

constexpr double kTolerance = 1e-7;

}  // namespace

int CompareReplyNumbers(const Json& a, const Json& b) {
  // Example: 3 and 3.00000005 take the real path, differ by 5e-8 and compare equal; 3 and 4
  // compare exactly and give -1.
  if (!a.IsDouble() && !b.IsDouble()) {
    const int64_t x = a.AsInt64();
    const int64_t y = b.AsInt64();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const double x = a.AsDouble();
  const double y = b.AsDouble();
  if (std::fabs(x - y) <= kTolerance) return 0;
  return x < y ? -1 : 1;
}

std::optional<Json> StatusConstant(std::string_view name) {
  const Json value = G().protocol.statusCodeTable.Get(name);
  // Booleans pass as well as numbers; any other value, an absent one included, counts as missing.
  if (!value.IsNumber() && !value.IsBool()) return std::nullopt;
  return value;
}

bool ReadsAsNumber(const Json& value) { return value.IsEmpty() || value.IsNumber() || value.IsBool(); }

bool ReplyNumberIs(const Json& value, int64_t number) {
  return ReadsAsNumber(value) && CompareReplyNumbers(value, Json::FromInt(number)) == 0;
}

bool ReplyNumberAtMost(const Json& value, int64_t number) {
  return ReadsAsNumber(value) && CompareReplyNumbers(value, Json::FromInt(number)) <= 0;
}

bool StatusIs(const Json& value, std::string_view constantName) {
  // A constant the installed description lacks matches no status: reading
  // it as 0 would take a reply's usual success code for it.
  const std::optional<Json> constant = StatusConstant(constantName);
  return constant && ReadsAsNumber(value) && CompareReplyNumbers(value, *constant) == 0;
}

}  // namespace yz
