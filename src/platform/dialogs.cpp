/*
 * Supplies the logging default behind CurrentDialogs, base versions of the optional Dialogs
 * questions, and timing of questions over windows. QuestionOver works as a scope guard: its
 * constructor gets the window's shared QuestionsOver record through QuestionsOverWindow and counts
 * itself in. The first open question stamps the start time. The last one to close adds the elapsed
 * time to closedMs_ and emits Returned. Installed dialogs take precedence over the default.
 */
#include "platform/dialogs.h"

#include <QDebug>
#include <QPointer>
#include <utility>

#include "platform/clock.h"

namespace yz {
namespace {

class UnshownDialogs final : public Dialogs {
 public:
  void Message(QWidget*, const std::string& caption, const std::string& text, DialogIcon) override {
    qWarning().noquote() << QString::fromStdString(caption) << QString::fromStdString(text);
  }
  bool Confirm(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    // Logs the question and answers Cancel, so no action waits on an answer.
    Message(parent, caption, text, icon);
    return false;
  }
  bool Ask(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    Message(parent, caption, text, icon);
    return false;
  }
};

UnshownDialogs g_unshownDialogs;

// Windows that questions have stood over, with their records. A window
// that went loses its entry at the next look-up; readers keep the record.
std::vector<std::pair<QPointer<const QObject>, std::shared_ptr<QuestionsOver>>> g_questionWindows;
Dialogs* g_defaultDialogs = &g_unshownDialogs;
Dialogs* g_dialogs = nullptr;  // nullptr: the default

}  // namespace

bool Dialogs::ConfirmAtOnce(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon,
                            const std::function<void()>& onOk) {
  const bool ok = Confirm(parent, caption, text, icon);
  // onOk runs only after an OK; a null function is allowed.
  if (ok && onOk) onOk();
  return ok;
}

std::optional<std::size_t> Dialogs::Choose(QWidget* parent, const std::string& caption, const std::string& text,
                                           DialogIcon icon, const std::vector<std::string>&) {
  // The base shows only the text and reports the box as unanswered, never picking a button.
  Message(parent, caption, text, icon);
  return std::nullopt;
}

std::optional<std::string> Dialogs::AskSavePath(QWidget*, const std::string& caption,
                                                const std::string& suggestedPath) {
  qWarning().noquote() << QString::fromStdString(caption) << QString::fromStdString(suggestedPath);
  return std::nullopt;
}

std::vector<std::string> Dialogs::AskOpenPaths(QWidget*, const std::string& caption, OpenKind) {
  qWarning().noquote() << QString::fromStdString(caption);
  return {};
}

void Dialogs::EndFileQuestions(QWidget*) {}

void Dialogs::KeepSaveFolder(const std::string&) {}

// With closedMs_ 500, one question open since 1000 and now 1300, Ms gives 500 + 300 = 800.
int64_t QuestionsOver::Ms() const { return closedMs_ + (open_ > 0 ? CurrentClock().MonotonicMs() - openedAtMs_ : 0); }

std::shared_ptr<QuestionsOver> QuestionsOverWindow(const QObject* window) {
  if (!window) return nullptr;
  // Pruning drops windows already destroyed; their records live on only in the shared pointers
  // that readers hold.
  std::erase_if(g_questionWindows, [](const auto& entry) { return entry.first.isNull(); });
  for (const auto& [known, record] : g_questionWindows) {
    if (known == window) return record;
  }
  return g_questionWindows.emplace_back(window, std::make_shared<QuestionsOver>()).second;
}

QuestionOver::QuestionOver(const QObject* window) : record_(QuestionsOverWindow(window)) {
  // Post-increment means only the first of nested questions starts the timer.
  if (record_ && record_->open_++ == 0) record_->openedAtMs_ = CurrentClock().MonotonicMs();
}

QuestionOver::~QuestionOver() {
  // Inner questions closing leave the timer running; no record means nothing to do.
  if (!record_ || --record_->open_ > 0) return;
  record_->closedMs_ += CurrentClock().MonotonicMs() - record_->openedAtMs_;
  // Emitted inside the destructor, so it runs in the returning question's frame.
  Q_EMIT record_->Returned();
}

Dialogs& CurrentDialogs() { return g_dialogs ? *g_dialogs : *g_defaultDialogs; }
void SetDialogs(Dialogs* dialogs) { g_dialogs = dialogs; }
// A null pointer puts back the logging default, so CurrentDialogs always has a target.
void SetDefaultDialogs(Dialogs* dialogs) { g_defaultDialogs = dialogs ? dialogs : &g_unshownDialogs; }

}  // namespace yz
