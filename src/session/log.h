#pragma once
// The running, time-stamped log of everything the automatic player does.

#include <cstddef>
#include <string>
#include <string_view>

namespace yz {

struct SessionContext;

// Two-digit local hours, minutes and seconds joined by ":".
std::string CurrentTimeText();
// The exact text one AppendLog call adds: every "<" starts a new line with
// the same stamp; each line ends with CR LF. "" for an empty text.
std::string FormatLogLines(std::string_view stamp, std::string_view text);

// Text from outside (a file name, a settings value) kept on the one line it
// is written into: a "<" would start a new line, so the full-width "＜"
// stands in for it.
std::string OneLogLineText(std::string_view text);

// Appends one time-stamped entry. The session is not consulted; any session,
// also a blank one, may be passed.
void AppendLog(const SessionContext& session, std::string_view text);
// Appends text as it is, without a stamp (the update server's message).
void AppendLogRaw(std::string_view text);

// The log keeps its latest lines, this many at most; older whole lines go.
inline constexpr std::size_t kMaxLogLines = 100000;

// Where the log's text lives once a view shows it. The log keeps one copy of
// its text: here until a store is set, then in the store (the view's
// document, which outlives every box that shows it).
class LogStore {
 public:
  virtual ~LogStore() = default;
  virtual void Append(std::string_view text) = 0;
  virtual std::string Text() const = 0;
  virtual void Clear() = 0;
};

// Hands the lines kept so far to store, which keeps every line from then on
// under the same bound; nullptr takes the text back.
void SetLogStore(LogStore* store);
// The log's whole text with CR LF line ends.
std::string LogText();
void ClearLog();

}  // namespace yz
