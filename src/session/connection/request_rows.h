#pragma once
// A row of a module's request-builder table: what one builder sends, apart
// from its arguments. The builders of a feature are rows of one such table
// and differ only in their data.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/connection/request_wait.h"

namespace yz {

struct RequestRow {
  std::string_view module;
  std::string_view action;
  int32_t budgetSeconds;
  std::string_view awaitedAction = {};  // the reply's action when it is not `action`
};

// Sends the row's request and waits for its reply's action; 1 once sent
// (also when the budget ran out), 0 when nothing went out.
inline int SendRequestRow(SessionContext& session, const RequestRow& row, const ArgumentText& arguments = {}) {
  return SentFlag(
      RequestAndWait(session, {row.module, row.action, arguments.Str(), row.budgetSeconds, row.awaitedAction}));
}

// The row of a feature's table that `which` (an enum in the table's order)
// names.
template <typename Which, std::size_t N>
int SendRequestRow(SessionContext& session, const RequestRow (&table)[N], Which which,
                   const ArgumentText& arguments = {}) {
  return SendRequestRow(session, table[static_cast<std::size_t>(which)], arguments);
}

}  // namespace yz
