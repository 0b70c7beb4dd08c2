#include "platform/message_dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSpacerItem>
#include <vector>

#include "platform/files.h"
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

// A box asked by a window of its own beside the main window (a settings
// window) belongs to that window: while it is open the window's controls
// take no input, and the main window and the rest of the program stay
// usable; the main window can be closed. Qt's window modality would block
// the main window too, as the owner's own parent.
bool BelongsToASecondaryWindow(QWidget* parent) {
  QWidget* owner = parent ? parent->window() : nullptr;
  return owner && owner->parentWidget();
}

// Disables the owner's controls for the box's life, and enables again only
// those it disabled: one the owner had disabled itself stays so.
class OwnerControlsRest {
 public:
  OwnerControlsRest(QWidget* owner, QWidget* box) {
    for (QWidget* control : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (control == box || control->isWindow() || control->testAttribute(Qt::WA_ForceDisabled)) continue;
      control->setEnabled(false);
      rested_.emplace_back(control);
    }
  }
  ~OwnerControlsRest() {
    for (const QPointer<QWidget>& control : rested_) {
      if (control) control->setEnabled(true);
    }
  }
  OwnerControlsRest(const OwnerControlsRest&) = delete;
  OwnerControlsRest& operator=(const OwnerControlsRest&) = delete;

 private:
  std::vector<QPointer<QWidget>> rested_;
};

// Shows the box modal to its owner alone and waits until it is answered,
// closed, or gone with its owner; the result as exec() gives it.
int RunForOwner(const QPointer<QMessageBox>& box, QWidget* owner) {
  QEventLoop loop;
  QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
  QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
  int result = QMessageBox::Cancel;
  // Asked from one of the window's controls, the box would rest with it.
  if (box->parentWidget() != owner) box->setParent(owner, box->windowFlags());
  {
    OwnerControlsRest rest(owner, box);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (box) result = box->result();
  }
  return result;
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
  std::optional<std::string> AskSavePath(QWidget* parent, const std::string& caption,
                                         const std::string& suggestedPath) override {
    // Qt's own dialog, not the desktop's: it speaks the program's language
    // and looks the same on every desktop. It keeps its last folder and its
    // view in Qt's user settings, which belong in the run directory with
    // the program's other settings, not in the user's home.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(RunPath("Setting")));
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QString::fromStdString(caption), QString::fromStdString(suggestedPath));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    RunEventPassHook();
    const int result = dialog->exec();
    std::optional<std::string> chosen;
    if (dialog) {
      const QStringList files = dialog->selectedFiles();
      if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty())
        chosen = files.front().toStdString();
      dialog->deleteLater();
    }
    return chosen;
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
    const int result = BelongsToASecondaryWindow(parent) ? RunForOwner(box, parent->window()) : box->exec();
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
