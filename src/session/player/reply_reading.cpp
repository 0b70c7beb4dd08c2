/*
 * Supplies the table-driven reading used by the player and town handlers. A value is read by its
 * wire rule into a 64-bit number, and StoreReplyValue writes it into whichever session field the
 * FieldRef variant names. Handlers run PositionsReadAsNumbers or RowsReadAsNumbers before
 * StoreRows, so a reply failing that check changes nothing. The status helpers turn a status into
 * a log line, and DispatchByAction routes a body to the handler of its action.
 */
#include "session/player/reply_reading.h"

#include "session/log.h"
#include "session/status_codes.h"

namespace yz {

int64_t ReadReplyValue(const Json& value, ReadRule rule) {
  switch (rule) {
    case ReadRule::Byte:
      return value.AsByte();
    case ReadRule::Short:
      return value.AsShort();
    case ReadRule::Int32:
      return value.AsInt32();
    case ReadRule::Int64:
      return value.AsInt64();
  }
  // Reached only for a value outside the four enumerators, which yields 0.
  return 0;
}

void StoreReplyValue(SessionContext& session, const FieldRef& field, int64_t value) {
  // Each overload writes a different part of the session: the player record, the daily counters or
  // a countdown slot. The 32-bit targets take the low half of the value.
  struct Store {
    SessionContext& s;
    int64_t v;
    void operator()(int32_t PlayerRecord::*f) const { s.player.*f = Low32(v); }
    void operator()(int64_t PlayerRecord::*f) const { s.player.*f = v; }
    void operator()(int32_t DailyCounters::*f) const { s.counters.*f = Low32(v); }
    void operator()(CountdownSlot slot) const { s.countdowns[slot] = Low32(v); }
  };
  std::visit(Store{session, value}, field);
}

bool PositionsReadAsNumbers(const Json& record, std::initializer_list<std::size_t> positions) {
  for (const std::size_t position : positions) {
    // Stops at the first position that fails; an empty list passes.
    if (!ReadsAsNumber(record.At(position))) return false;
  }
  return true;
}

bool RowsReadAsNumbers(const Json& record, std::span<const FieldRow> rows) {
  for (const FieldRow& row : rows) {
    if (!ReadsAsNumber(record.At(row.position))) return false;
  }
  return true;
}

void StoreRows(SessionContext& session, const Json& record, std::span<const FieldRow> rows) {
  for (const FieldRow& row : rows) {
    // Each row is read by its own rule, so a Short row stores the value as AsShort reads it, even
    // into a 32-bit field.
    StoreReplyValue(session, row.field, ReadReplyValue(record.At(row.position), row.rule));
  }
}

std::optional<std::string_view> TextForStatus(std::span<const StatusText> rows, const Json& value) {
  for (const StatusText& row : rows) {
    if (StatusIs(value, row.status)) return row.text;
  }
  return std::nullopt;
}

std::string StatusNumberText(const Json& status) { return std::to_string(status.AsInt64()); }

std::optional<Json> LeadingStatus(const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return std::nullopt;
  return body.At(0);
}

void LogStatusOutcome(const SessionContext& session, std::span<const StatusText> rows, const Json& status,
                      std::string_view otherText, bool withNumber) {
  if (const std::optional<std::string_view> text = TextForStatus(rows, status)) {
    // An empty text marks a status that is known but silent, which differs from no match at all.
    if (!text->empty()) AppendLog(session, *text);
    return;
  }
  // For example, otherText "failed" with a status of 12 and withNumber logs "failed12".
  AppendLog(session, withNumber ? std::string(otherText) + StatusNumberText(status) : std::string(otherText));
}

void DispatchByAction(std::span<const ActionRow> table, SessionContext& session, const std::string& actionName,
                      const Json& body) {
  // A body is always an array; anything else cannot be of any layout.
  if (!body.IsArray()) return;
  // Linear scan in which the first exact match wins.
  for (const ActionRow& row : table) {
    if (row.action == actionName) {
      row.handler(session, body);
      return;
    }
  }
}

}  // namespace yz
