#pragma once
// Replies whose outcome is one log line per status constant, the first
// matching row in table order deciding.

#include <span>

#include "platform/json.h"
#include "session/log.h"
#include "session/status_codes.h"

namespace yz {

struct StatusLine {
  const char* status;  // constant name, such as "Item.ACTION_SUCCESS"
  const char* text;
};

// Logs the text of the first row whose constant equals status; false when
// none does, so the caller can log its own fallback.
inline bool LogStatusLine(const SessionContext& session, const Json& status, std::span<const StatusLine> rows) {
  for (const StatusLine& row : rows) {
    if (StatusIs(status, row.status)) {
      AppendLog(session, row.text);
      return true;
    }
  }
  return false;
}

}  // namespace yz
