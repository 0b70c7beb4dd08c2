#include "session/log.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>

#include "platform/clock.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

QPointer<QPlainTextEdit> g_logBox;
std::string g_logText;  // CR LF text of the log, kept beside the box

}  // namespace

std::string CurrentTimeText() {
  const LocalTime now = CurrentClock().Local();
  std::string out;
  AppendTwoDigits(out, now.hour);
  out += ':';
  AppendTwoDigits(out, now.minute);
  out += ':';
  AppendTwoDigits(out, now.second);
  return out;
}

std::string FormatLogLines(std::string_view stamp, std::string_view text) {
  if (text.empty()) return {};
  std::string out;
  out.reserve(text.size() + stamp.size() * 2 + 8);
  out.append(stamp).append("->");
  for (const char c : text) {
    if (c == '<') {
      out.append("\r\n").append(stamp).append("->");
    } else {
      out += c;
    }
  }
  out.append("\r\n");
  return out;
}

void AppendLogRaw(std::string_view text) {
  if (text.empty()) return;
  g_logText.append(text);
  if (!g_logBox) return;
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  shown.remove(QLatin1Char('\r'));
  QTextCursor cursor(g_logBox->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(shown);
  if (QScrollBar* bar = g_logBox->verticalScrollBar()) bar->setValue(bar->maximum());
}

void AppendLog(const SessionContext& /*session*/, std::string_view text) {
  AppendLogRaw(FormatLogLines(CurrentTimeText(), text));
}

void SetLogBox(QPlainTextEdit* box) {
  g_logBox = box;
  if (box) box->setPlainText(QString::fromStdString(g_logText).remove(QLatin1Char('\r')));
}

std::string LogText() { return g_logText; }

void ClearLog() {
  g_logText.clear();
  if (g_logBox) g_logBox->clear();
}

}  // namespace yz
