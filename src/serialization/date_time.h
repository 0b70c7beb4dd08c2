#pragma once
// Date-time values of the serialization library: conversion from and to the
// milliseconds since 1970 that AMF carries, and the calendar fields.

#include <cstdint>

#include "serialization/variant.h"

namespace yz {

inline constexpr DateTimeValue kDateOf1970 = 25569.0;
// The earliest date a Variant holds, 0100-01-01 00:00:00; also what a failed
// conversion to a date gives.
inline constexpr DateTimeValue kEarliestDate = -657434.0;
// 9999-12-31, the latest.
inline constexpr DateTimeValue kLatestDate = 2958465.0;

// Milliseconds since 1970 (a double off the wire, truncated toward zero; not
// a number reads as 0) to a date-time: whole days plus the rest rounded to
// whole seconds, with no time-zone shift; kept within the years 100 to 9999.
DateTimeValue DateFromUnixMilliseconds(double milliseconds);
// The date-time in whole seconds since 1970 (parts of a second dropped),
// times 1,000.
double DateToUnixMilliseconds(DateTimeValue value);

struct CalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The fields of a date-time rounded to whole seconds; values outside the
// Variant's range are clamped to it.
CalendarTime SplitDate(DateTimeValue value);
// The date-time of the fields, or nothing when they name no valid time.
bool MakeDate(const CalendarTime& fields, DateTimeValue& out);

}  // namespace yz
