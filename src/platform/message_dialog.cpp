#include "platform/message_dialog.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSpacerItem>
#include <QTreeView>
#include <QUrl>
#include <vector>

#include "platform/data_size.h"
#include "platform/files.h"
#include "platform/pump.h"
#include "platform/save_name.h"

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

// Shows the dialog modal to its owner alone and waits until it is answered,
// closed, or gone with its owner; the result as exec() gives it, whenGone
// when it went with its owner.
int RunForOwner(const QPointer<QDialog>& dialog, QWidget* owner, int whenGone) {
  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  int result = whenGone;
  // Asked from one of the window's controls, the dialog would rest with it.
  if (dialog->parentWidget() != owner) dialog->setParent(owner, dialog->windowFlags());
  {
    OwnerControlsRest rest(owner, dialog);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (dialog) result = dialog->result();
  }
  return result;
}

// A dialog asked by a window beside the main window blocks that window
// alone; any other blocks the program, as exec() does.
int Run(const QPointer<QDialog>& dialog, QWidget* parent, int whenGone) {
  return BelongsToASecondaryWindow(parent) ? RunForOwner(dialog, parent->window(), whenGone) : dialog->exec();
}

// Qt's own "lastVisited" is the folder the dialog was last in, also when
// it was cancelled; this is the folder a file was last saved in.
constexpr char kLastFolderKey[] = "SaveDialog/lastFolder";

// Qt's dialog keeps its settings (its last folder among them) in Qt's user
// settings, which belong in the run directory with the program's other
// settings, not in the user's home.
void KeepDialogSettingsWithTheProgram() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(RunPath("Setting")));
}

QString LastSaveFolder() {
  const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  return QUrl(settings.value(QLatin1String(kLastFolderKey)).toString()).toLocalFile();
}

void KeepLastSaveFolder(const QString& folder) {
  QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  settings.setValue(QLatin1String(kLastFolderKey), QUrl::fromLocalFile(folder).toString());
}

// The folder the save dialog opens in: the one the user last saved to,
// while it is there; else the suggested one, while it is there; else home.
QString SaveFolder(const QString& suggestedFolder) {
  for (const QString& folder : {LastSaveFolder(), suggestedFolder}) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  }
  return QDir::homePath();
}

// A save dialog that refuses, with a word, a folder that cannot take the
// file, and stays open: the engine would make a missing folder (a name
// typed as "http://…" became a folder "http:") and would never end a
// download that it cannot write.
class SaveDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !files.front().isEmpty()) {
      const QFileInfo chosen(files.front());
      const QString folder = chosen.absolutePath();
      if (!chosen.isDir() && !FolderTakesNewFiles(folder.toStdString())) {
        MessageBoxDialogs().Message(
            this, windowTitle().toStdString(),
            QStringLiteral("无法保存到文件夹“%1”：它不存在，或不能写入。请另选一个文件夹。").arg(folder).toStdString(),
            DialogIcon::Warning);
        return;
      }
    }
    QFileDialog::accept();
  }
};

// Qt's file model names a folder's kind and writes a file's size and date
// in English whatever the translations say ("Folder", "292.97 KiB",
// "15 Dec 2026"): the dialog's columns speak the program's language through
// this model, and are as wide as what they show.
class ChineseFileColumns final : public QIdentityProxyModel {
 public:
  enum Column { kName, kSize, kKind, kDate };

  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || index.column() == kName) return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    switch (index.column()) {
      case kSize:
        return info.isDir() ? QString() : DataSizeText(info.size());
      case kKind:
        if (info.isDir()) return QStringLiteral("文件夹");
        return info.suffix().isEmpty() ? QStringLiteral("文件")
                                       : QStringLiteral("%1 文件").arg(info.suffix().toUpper());
      default:
        return chinese.toString(info.lastModified(), QStringLiteral("yyyy/M/d HH:mm"));
    }
  }
};

void ShowFileColumnsInChinese(QFileDialog& dialog) {
  dialog.setProxyModel(new ChineseFileColumns(&dialog));
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    for (const int column : {ChineseFileColumns::kSize, ChineseFileColumns::kKind, ChineseFileColumns::kDate})
      list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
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
    KeepDialogSettingsWithTheProgram();
    const QFileInfo suggested(QString::fromStdString(suggestedPath));
    // Qt's own dialog, not the desktop's: it speaks the program's language,
    // looks the same on every desktop, and asks before replacing a file.
    QPointer<QDialog> dialog =
        new SaveDialog(parent, QString::fromStdString(caption),
                       QDir(SaveFolder(suggested.absolutePath())).filePath(suggested.fileName()));
    auto* files = static_cast<SaveDialog*>(dialog.data());
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setFileMode(QFileDialog::AnyFile);
    ShowFileColumnsInChinese(*files);
    RunEventPassHook();
    const int result = Run(dialog, parent, QDialog::Rejected);
    std::optional<std::string> chosen;
    if (dialog) {
      const QStringList selected = files->selectedFiles();
      if (result == QDialog::Accepted && !selected.isEmpty() && !selected.front().isEmpty())
        chosen = selected.front().toStdString();
      delete dialog;
    }
    return chosen;
  }
  void KeepSaveFolder(const std::string& folder) override {
    KeepDialogSettingsWithTheProgram();
    KeepLastSaveFolder(QString::fromStdString(folder));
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
    const int result = Run(box.data(), parent, QMessageBox::Cancel);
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
