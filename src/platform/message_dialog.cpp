#include "platform/message_dialog.h"

#include <QAbstractButton>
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
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpacerItem>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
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

}  // namespace

int WholeCaptionWidth(const QString& caption) {
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  return title.horizontalAdvance(caption) + kTitleBarDecoration;
}

namespace {

// A box sizes itself by its text, so a short text gave a box whose title
// bar cut the caption to "…". A row as wide as the caption and the title
// bar's own decoration keeps the caption whole.
void KeepCaptionWhole(QMessageBox* box) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  const int width = WholeCaptionWidth(box->windowTitle());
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
  const QuestionOver question(parent ? parent->window() : nullptr);
  return BelongsToASecondaryWindow(parent) ? RunForOwner(dialog, parent->window(), whenGone) : dialog->exec();
}

// Qt's own "lastVisited" is the folder the dialog was last in, also when
// it was cancelled; these are the folders a file was last saved in and
// last chosen from.
constexpr char kLastSaveFolderKey[] = "SaveDialog/lastFolder";
constexpr char kLastOpenFolderKey[] = "OpenDialog/lastFolder";

// Qt's dialog keeps its settings (its last folder among them) in Qt's user
// settings, which belong in the run directory with the program's other
// settings, not in the user's home.
void KeepDialogSettingsWithTheProgram() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(RunPath("Setting")));
}

QString LastFolder(const char* key) {
  const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  return QUrl(settings.value(QLatin1String(key)).toString()).toLocalFile();
}

void KeepLastFolder(const char* key, const QString& folder) {
  QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  settings.setValue(QLatin1String(key), QUrl::fromLocalFile(folder).toString());
}

// The first of folders that is there, else home.
QString FirstFolderThere(const QStringList& folders) {
  for (const QString& folder : folders) {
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
    // A name that begins with "~" is the name of a file here: the dialog
    // would take "~" and "~user" for a home folder, go there, and save
    // nothing.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name && name->text().startsWith(QLatin1Char('~'))) {
      name->setText(QStringLiteral("./") + name->text());
    }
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

// How much of a name the list shows at the least.
constexpr int kNameLettersShown = 12;

void ShowFileColumnsInChinese(QFileDialog& dialog) {
  dialog.setProxyModel(new ChineseFileColumns(&dialog));
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    for (const int column : {ChineseFileColumns::kSize, ChineseFileColumns::kKind, ChineseFileColumns::kDate})
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The name takes the room the others leave: at a width of its own it
    // pushed the date out of the list beside a long kind. Where even that
    // is too little, the list (and with it the dialog) grows, up to most of
    // the screen, to keep the others whole beside some of the name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ChineseFileColumns::kName, QHeaderView::Stretch);
    QObject::connect(header, &QHeaderView::sectionResized, list, [list, header](int column) {
      if (column == ChineseFileColumns::kName) return;
      int needed = kNameLettersShown * list->fontMetrics().averageCharWidth() + 2 * list->frameWidth() +
                   list->verticalScrollBar()->sizeHint().width();
      for (const int shown : {ChineseFileColumns::kSize, ChineseFileColumns::kKind, ChineseFileColumns::kDate})
        needed += header->sectionSize(shown);
      if (const QScreen* screen = list->screen())
        needed = std::min(needed, screen->availableGeometry().width() * 2 / 3);
      list->setMinimumWidth(needed);
    });
  }
}

// Runs a file dialog of the program's own (Qt's, not the desktop's: it
// speaks the program's language and looks the same on every desktop) for
// parent, and deletes it; the paths chosen, none when the user cancelled or
// the dialog went with its owner.
QStringList RunFileDialog(QFileDialog* files, QWidget* parent) {
  const QPointer<QDialog> dialog = files;
  files->setOption(QFileDialog::DontUseNativeDialog);
  ShowFileColumnsInChinese(*files);
  RunEventPassHook();
  const int result = Run(dialog, parent, QDialog::Rejected);
  QStringList chosen;
  if (dialog) {
    if (result == QDialog::Accepted) chosen = files->selectedFiles();
    chosen.removeAll(QString());
    delete dialog;
  }
  return chosen;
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
  std::optional<std::size_t> Choose(QWidget* parent, const std::string& caption, const std::string& text,
                                    DialogIcon icon, const std::vector<std::string>& buttons) override {
    QPointer<QMessageBox> box = new QMessageBox(ToQtIcon(icon), QString::fromStdString(caption),
                                                QString::fromStdString(text), QMessageBox::NoButton, parent);
    std::vector<QAbstractButton*> offered;
    for (const std::string& button : buttons)
      offered.push_back(box->addButton(QString::fromStdString(button), QMessageBox::AcceptRole));
    if (!offered.empty()) box->setEscapeButton(offered.back());
    RunBox(box, parent);
    std::optional<std::size_t> picked;
    if (!box) return picked;
    const auto at = std::find(offered.begin(), offered.end(), box->clickedButton());
    if (at != offered.end()) picked = static_cast<std::size_t>(at - offered.begin());
    box->deleteLater();
    return picked;
  }
  std::optional<std::string> AskSavePath(QWidget* parent, const std::string& caption,
                                         const std::string& suggestedPath) override {
    KeepDialogSettingsWithTheProgram();
    const QFileInfo suggested(QString::fromStdString(suggestedPath));
    // Opens in the folder the user last saved to, while it is there; else
    // in the suggested one, while it is there; else in the home folder. The
    // dialog asks before replacing a file.
    const QString folder = FirstFolderThere({LastFolder(kLastSaveFolderKey), suggested.absolutePath()});
    auto* files = new SaveDialog(parent, QString::fromStdString(caption), QDir(folder).filePath(suggested.fileName()));
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setFileMode(QFileDialog::AnyFile);
    // The folder is remembered once a file has been saved in it
    // (KeepSaveFolder), not when it is chosen: the save may still fail.
    const QStringList chosen = RunFileDialog(files, parent);
    if (chosen.isEmpty()) return std::nullopt;
    return QDir::cleanPath(chosen.front()).toStdString();
  }
  std::vector<std::string> AskOpenPaths(QWidget* parent, const std::string& caption, OpenKind kind) override {
    KeepDialogSettingsWithTheProgram();
    auto* files =
        new QFileDialog(parent, QString::fromStdString(caption), FirstFolderThere({LastFolder(kLastOpenFolderKey)}));
    files->setAcceptMode(QFileDialog::AcceptOpen);
    switch (kind) {
      case OpenKind::File:
        files->setFileMode(QFileDialog::ExistingFile);
        break;
      case OpenKind::Files:
        files->setFileMode(QFileDialog::ExistingFiles);
        break;
      case OpenKind::Folder:
        files->setFileMode(QFileDialog::Directory);
        files->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    const QStringList chosen = RunFileDialog(files, parent);
    // A folder chosen is shown next time among its neighbours.
    if (!chosen.isEmpty()) KeepLastFolder(kLastOpenFolderKey, QFileInfo(chosen.front()).absolutePath());
    std::vector<std::string> paths;
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    return paths;
  }
  void EndFileQuestions(QWidget* window) override {
    if (!window) return;
    // A save question is a download's, which outlives the page: it stays
    // for the player to answer.
    for (QFileDialog* question : window->findChildren<QFileDialog*>(Qt::FindDirectChildrenOnly)) {
      if (question->acceptMode() == QFileDialog::AcceptOpen) question->reject();
    }
  }
  void KeepSaveFolder(const std::string& folder) override {
    KeepDialogSettingsWithTheProgram();
    KeepLastFolder(kLastSaveFolderKey, QString::fromStdString(folder));
  }

 private:
  // onAnswer runs as the box is answered, from the box's own signal.
  static int Show(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon,
                  QMessageBox::StandardButtons buttons, const std::function<void(int)>& onAnswer = {}) {
    // The box may outlive its parent while it runs its own loop.
    QPointer<QMessageBox> box =
        new QMessageBox(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), buttons, parent);
    if (onAnswer) QObject::connect(box, &QMessageBox::finished, box, onAnswer);
    const int result = RunBox(box, parent);
    if (box) box->deleteLater();
    return result;
  }
  // Runs a box made with its buttons until it is answered or gone.
  static int RunBox(const QPointer<QMessageBox>& box, QWidget* parent) {
    box->setTextFormat(Qt::PlainText);
    KeepCaptionWhole(box);
    // The box's loop runs the window's events: what they are owed is paid
    // first, as before every round of a wait.
    RunEventPassHook();
    return Run(box.data(), parent, QMessageBox::Cancel);
  }
};

}  // namespace

Dialogs& MessageBoxDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace yz
