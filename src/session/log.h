#pragma once
// The running, time-stamped log of everything the automatic player does.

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

// The box the log writes into; until one is set the log keeps its text in
// memory.
void SetLogBox(QPlainTextEdit* box);
// The log's whole text with CR LF line ends.
std::string LogText();
void ClearLog();

}  // namespace yz
