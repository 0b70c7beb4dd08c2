#pragma once
// The running, time-stamped log of everything the automatic player does.

#include <cstddef>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace yz {

struct SessionContext;

// Two-digit local hours, minutes and seconds joined by ":".
std::string CurrentTimeText();
// The exact text one AppendLog call adds: every "<" starts a new line with
// the same stamp; each line ends with CR LF. "" for an empty text.
std::string FormatLogLines(std::string_view stamp, std::string_view text);

// Appends one time-stamped entry. The session is not consulted; any session,
// also a blank one, may be passed.
void AppendLog(const SessionContext& session, std::string_view text);
// Appends text as it is, without a stamp (the update server's message).
void AppendLogRaw(std::string_view text);

// The log keeps its latest lines, this many at most; older whole lines go.
inline constexpr std::size_t kMaxLogLines = 100000;

// The box that shows the log. The log keeps one copy of its text: in memory
// until the first box is set, then in the document that every box set from
// then on shows (and that outlives them). Lines logged before the first box
// show in it.
void SetLogBox(QPlainTextEdit* box);
// The log's whole text with CR LF line ends.
std::string LogText();
void ClearLog();

}  // namespace yz
