#include "platform/dialogs.h"

#include <QDebug>

namespace yz {
namespace {

class UnshownDialogs final : public Dialogs {
 public:
  void Message(QWidget*, const std::string& caption, const std::string& text, DialogIcon) override {
    qWarning().noquote() << QString::fromStdString(caption) << QString::fromStdString(text);
  }
  bool Confirm(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    Message(parent, caption, text, icon);
    return false;
  }
  bool Ask(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    Message(parent, caption, text, icon);
    return false;
  }
};

UnshownDialogs g_unshownDialogs;
Dialogs* g_defaultDialogs = &g_unshownDialogs;
Dialogs* g_dialogs = nullptr;  // nullptr: the default

}  // namespace

bool Dialogs::ConfirmAtOnce(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon,
                            const std::function<void()>& onOk) {
  const bool ok = Confirm(parent, caption, text, icon);
  if (ok && onOk) onOk();
  return ok;
}

std::optional<std::size_t> Dialogs::Choose(QWidget* parent, const std::string& caption, const std::string& text,
                                           DialogIcon icon, const std::vector<std::string>&) {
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

Dialogs& CurrentDialogs() { return g_dialogs ? *g_dialogs : *g_defaultDialogs; }
void SetDialogs(Dialogs* dialogs) { g_dialogs = dialogs; }
void SetDefaultDialogs(Dialogs* dialogs) { g_defaultDialogs = dialogs ? dialogs : &g_unshownDialogs; }

}  // namespace yz
