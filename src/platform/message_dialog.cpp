#include "platform/message_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include "platform/pump.h"

namespace yz {
namespace {

QMessageBox::Icon ToQtIcon(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Warning:
      return QMessageBox::Warning;
    case DialogIcon::Question:
      return QMessageBox::Question;
    case DialogIcon::Information:
      break;
  }
  return QMessageBox::Information;
}

// Room that a window manager's title bar takes besides the caption: the
// window's icon and its buttons.
constexpr int kTitleBarDecoration = 160;

// A box sizes itself by its text, so a short text gave a box whose title
// bar cut the caption to "…". A row as wide as the caption and the title
// bar's own decoration keeps the caption whole.
void KeepCaptionWhole(QMessageBox* box) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  const int width = title.horizontalAdvance(box->windowTitle()) + kTitleBarDecoration;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

class QtDialogs final : public Dialogs {
 public:
  void Message(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    Show(parent, caption, text, icon, QMessageBox::Ok);
  }
  bool Confirm(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    return Show(parent, caption, text, icon, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  }
  bool ConfirmAtOnce(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon,
                     const std::function<void()>& onOk) override {
    return Show(parent, caption, text, icon, QMessageBox::Ok | QMessageBox::Cancel, [onOk](int answer) {
             if (answer == QMessageBox::Ok && onOk) onOk();
           }) == QMessageBox::Ok;
  }
  bool Ask(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    return Show(parent, caption, text, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }

 private:
  // onAnswer runs as the box is answered, from the box's own signal.
  static int Show(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon,
                  QMessageBox::StandardButtons buttons, const std::function<void(int)>& onAnswer = {}) {
    // The box may outlive its parent while it runs its own loop.
    QPointer<QMessageBox> box =
        new QMessageBox(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    KeepCaptionWhole(box);
    if (onAnswer) QObject::connect(box, &QMessageBox::finished, box, onAnswer);
    // The box's loop runs the window's events: what they are owed is paid
    // first, as before every round of a wait.
    RunEventPassHook();
    const int result = box->exec();
    if (box) box->deleteLater();
    return result;
  }
};

}  // namespace

Dialogs& MessageBoxDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace yz
