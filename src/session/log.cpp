#include "session/log.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <cstring>

#include "platform/clock.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

// Lines logged while no box has shown the log yet, under the same line limit
// as the box. Dropped lines are passed over by an offset and removed from the
// text now and then, not with every line.
class EarlyLines {
 public:
  void Append(std::string_view text) {
    text_.append(text);
    for (const char c : text) {
      if (c == '\n') ++lines_;
    }
    while (lines_ > kMaxLogLines) {
      const void* newline = std::memchr(text_.data() + head_, '\n', text_.size() - head_);
      head_ = static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data()) + 1;
      --lines_;
    }
    if (head_ > text_.size() / 2) {
      text_.erase(0, head_);
      head_ = 0;
    }
  }
  std::string_view Text() const { return std::string_view(text_).substr(head_); }
  void Clear() {
    text_.clear();
    text_.shrink_to_fit();
    head_ = 0;
    lines_ = 0;
  }

 private:
  std::string text_;
  std::size_t head_ = 0;   // where the kept text begins
  std::size_t lines_ = 0;  // line ends in the kept text
};

EarlyLines g_early;
// Once a box shows the log, its text lives only here: the box shows this
// document, and the document outlives the box (it belongs to the
// application), so the log survives its window.
QPointer<QTextDocument> g_document;
QPointer<QPlainTextEdit> g_logBox;

QString ShownText(std::string_view text) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  shown.remove(QLatin1Char('\r'));
  return shown;
}

void AppendToDocument(QTextDocument& document, std::string_view text) {
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ShownText(text));
}

// The document that holds the log from the first box on, made with the
// lines logged before it.
QTextDocument& LogDocument() {
  if (!g_document) {
    auto* document = new QTextDocument(QCoreApplication::instance());
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    // An undo history would be a second copy of every line.
    document->setUndoRedoEnabled(false);
    // The last line's CR LF leaves an empty block behind it.
    document->setMaximumBlockCount(static_cast<int>(kMaxLogLines) + 1);
    AppendToDocument(*document, g_early.Text());
    g_early.Clear();
    g_document = document;
  }
  return *g_document;
}

void ScrollToEnd() {
  if (!g_logBox) return;
  if (QScrollBar* bar = g_logBox->verticalScrollBar()) bar->setValue(bar->maximum());
}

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
  if (!g_document) {
    g_early.Append(text);
    return;
  }
  AppendToDocument(*g_document, text);
  ScrollToEnd();
}

void AppendLog(const SessionContext& /*session*/, std::string_view text) {
  AppendLogRaw(FormatLogLines(CurrentTimeText(), text));
}

void SetLogBox(QPlainTextEdit* box) {
  g_logBox = box;
  if (!box) return;
  box->setDocument(&LogDocument());
  ScrollToEnd();
}

std::string LogText() {
  if (!g_document) return std::string(g_early.Text());
  QString text = g_document->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return text.toStdString();
}

void ClearLog() {
  g_early.Clear();
  if (g_document) g_document->clear();
}

}  // namespace yz
