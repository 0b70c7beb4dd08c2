#pragma once
// Shared pieces of the player and town reply handlers: reading a reply value
// into a record field by its wire type, tables of (position, rule, field),
// and dispatch by action name.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/json.h"
#include "session/globals.h"

namespace yz {

// How a reply value is read, after its wire type.
enum class ReadRule { Byte, Short, Int32, Int64 };

// A field of the session that a reply value lands in. A 32-bit field keeps
// the low 32 bits of the value, a 64-bit field all of it.
using FieldRef =
    std::variant<int32_t PlayerRecord::*, int64_t PlayerRecord::*, int32_t DailyCounters::*, CountdownSlot>;

struct FieldRow {
  std::size_t position;
  ReadRule rule;
  FieldRef field;
};

int64_t ReadReplyValue(const Json& value, ReadRule rule);
void StoreReplyValue(SessionContext& session, const FieldRef& field, int64_t value);

// Whether every listed position of a record reads as a number. Handlers
// drop a reply as a whole when a value they read as a number is text or a
// list: such a reply does not come from the layout they were written for.
bool PositionsReadAsNumbers(const Json& record, std::initializer_list<std::size_t> positions);
bool RowsReadAsNumbers(const Json& record, std::span<const FieldRow> rows);
void StoreRows(SessionContext& session, const Json& record, std::span<const FieldRow> rows);

// A log text chosen by the status constant that a reply value equals.
struct StatusText {
  std::string_view status;
  std::string_view text;
};
// The text of the first row whose constant the value equals; nothing when
// no row matches.
std::optional<std::string_view> TextForStatus(std::span<const StatusText> rows, const Json& value);
// A status value as the decimal number a failure line ends with.
std::string StatusNumberText(const Json& status);
// Element 0 of a reply as its status; nothing when the body is empty or the
// value there is not a number.
std::optional<Json> LeadingStatus(const Json& body);
// Logs the text of the first row whose constant the status equals; for any
// other status, otherText, followed by the status's number when
// withNumber. A row with an empty text logs nothing.
void LogStatusOutcome(const SessionContext& session, std::span<const StatusText> rows, const Json& status,
                      std::string_view otherText, bool withNumber = true);

using ReplyHandler = void (*)(SessionContext&, const Json&);
struct ActionRow {
  std::string_view action;
  ReplyHandler handler;
};
// Calls the handler of the first row whose action equals actionName exactly;
// other actions are dropped.
void DispatchByAction(std::span<const ActionRow> table, SessionContext& session, const std::string& actionName,
                      const Json& body);

}  // namespace yz
