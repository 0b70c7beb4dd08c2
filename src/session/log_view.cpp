#include "session/log_view.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "session/log.h"

namespace yz {
namespace {

QPointer<QPlainTextEdit> g_logBox;

void ScrollToEnd() {
  if (!g_logBox) return;
  if (QScrollBar* bar = g_logBox->verticalScrollBar()) bar->setValue(bar->maximum());
}

// Whether the box shows the log's last line: only then does it follow new
// lines. A user who scrolled up to read keeps their place until they
// scroll back to the end.
bool ShowsTheEnd() {
  if (!g_logBox) return false;
  const QScrollBar* bar = g_logBox->verticalScrollBar();
  return !bar || bar->value() >= bar->maximum();
}

// The log's text from the first box on.
class DocumentStore final : public LogStore {
 public:
  DocumentStore() : document_(new QTextDocument(QCoreApplication::instance())) {
    document_->setDocumentLayout(new QPlainTextDocumentLayout(document_));
    // An undo history would be a second copy of every line.
    document_->setUndoRedoEnabled(false);
    // The last line's CR LF leaves an empty block behind it.
    document_->setMaximumBlockCount(static_cast<int>(kMaxLogLines) + 1);
  }

  void Append(std::string_view text) override {
    if (text.empty() || !document_) return;
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.remove(QLatin1Char('\r'));
    const bool follow = ShowsTheEnd();
    QTextCursor cursor(document_);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
    if (follow) ScrollToEnd();
  }

  std::string Text() const override {
    if (!document_) return {};
    QString text = document_->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text.toStdString();
  }

  void Clear() override {
    if (document_) document_->clear();
  }

  QTextDocument* document() const { return document_; }

 private:
  QPointer<QTextDocument> document_;
};

DocumentStore& Store() {
  static DocumentStore store;
  return store;
}

}  // namespace

void SetLogBox(QPlainTextEdit* box) {
  g_logBox = box;
  if (!box) return;
  SetLogStore(&Store());
  box->setDocument(Store().document());
  ScrollToEnd();
}

}  // namespace yz
