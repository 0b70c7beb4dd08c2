// The program's own save question: Qt's save dialog, answered as a user
// answers it. It opens in the folder last saved to, asks before replacing a
// file, refuses a folder that cannot take the file, and blocks the browser's
// window alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message_dialog.h"
#include "support/fakes.h"

namespace yz::test {
namespace {

// Far more than any answer takes, on a loaded machine too.
constexpr qint64 kAnsweringMs = 20'000;

// A fresh home and run directory: the dialog's settings go with the
// program's, never into the home.
class SaveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override { qputenv("HOME", savedHome_); }

  std::string In(const char* relative) const { return dir.filePath(QString::fromUtf8(relative)).toStdString(); }

  using Step = std::function<void(QWidget* front, QFileDialog* dialog)>;

  // Asks question with the real dialog; step runs every few ms with the
  // window in front (a box, or the dialog) until the question returns. A
  // question still up after kAnsweringMs fails the test and is closed,
  // box by box, so that a step that never answers cannot hold the run.
  template <typename Question>
  static auto Answering(QWidget* parent, const Step& step, const Question& question) {
    const QPointer<QWidget> owner = parent;
    QElapsedTimer asked;
    asked.start();
    bool overdue = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (parent && !owner) return;
      QWidget* front = QApplication::activeModalWidget();
      auto* dialog = owner ? owner->findChild<QFileDialog*>() : qobject_cast<QFileDialog*>(front);
      if (!front) front = dialog;
      if (!front || !front->isVisible()) return;
      if (!overdue && asked.elapsed() > kAnsweringMs) {
        overdue = true;
        ADD_FAILURE() << "the question was still up after " << kAnsweringMs << " ms";
      }
      if (!overdue) {
        step(front, dialog);
      } else if (auto* box = qobject_cast<QDialog*>(front)) {
        box->reject();
      }
    });
    answer.start(20);
    return question();
  }
  std::optional<std::string> Ask(QWidget* parent, const std::string& suggested, const Step& step) {
    return Answering(parent, step, [&] { return MessageBoxDialogs().AskSavePath(parent, "另存为", suggested); });
  }
  std::vector<std::string> AskOpen(QWidget* parent, Dialogs::OpenKind kind, const Step& step) {
    return Answering(parent, step, [&] { return MessageBoxDialogs().AskOpenPaths(parent, "打开", kind); });
  }

  TempRunDir run;
  QTemporaryDir home;
  QTemporaryDir dir;

 private:
  QByteArray savedHome_;
};

// What the 保存 button does: the dialog checks the name in its accept(),
// which may ask a question of its own; the click returns first.
void Save(QFileDialog* dialog) {
  QMetaObject::invokeMethod(
      dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
}

// What the open dialog's 打开 does once the user has typed path into the
// name field (which has the focus: the dialog would not take a selectFile
// then).
void Open(QFileDialog* dialog, const std::string& path) {
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
  static_cast<QDialog*>(dialog)->accept();
}

TEST_F(SaveDialogTest, TheDialogGivesThePathChosenOrNothing) {
  const std::string suggested = In("client.exe");
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save);
    QString title;
    const std::optional<std::string> chosen = Ask(nullptr, suggested, [&](QWidget*, QFileDialog* dialog) {
      title = dialog->windowTitle();
      if (save) {
        Save(dialog);
      } else {
        dialog->reject();
      }
    });
    EXPECT_EQ(title, QStringLiteral("另存为"));
    EXPECT_EQ(chosen, save ? std::optional<std::string>(suggested) : std::nullopt);
  }
  EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_TRUE(FileExists(run.File("Setting/QtProject.conf")));
}

// A name typed is the name of the file, also one that begins with "~"
// (which Qt's dialog would take for the home folder and go there).
TEST_F(SaveDialogTest, ANameTypedIsSavedAsTyped) {
  for (const char* typed : {"~", "~root", "~report.txt"}) {
    SCOPED_TRACE(typed);
    const std::optional<std::string> chosen = Ask(nullptr, In("client.exe"), [&](QWidget*, QFileDialog* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(typed));
      Save(dialog);
    });
    EXPECT_EQ(chosen, In(typed));
  }
}

// The list of the save and the open dialog speaks Chinese: a folder's
// kind, a file's size and its date are not left in the English of Qt's file
// model, and each column is whole, as wide as what it shows and inside the
// list, also beside a long kind.
TEST_F(SaveDialogTest, TheListNamesKindsSizesAndDatesInChineseAndWhole) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("client")));
  WriteFile(In("notes.txt"), std::string(3000, 'x'));
  WriteFile(In("client.exe.download"), "x");
  // The open dialog opens in the folder last chosen from.
  ASSERT_EQ(
      AskOpen(nullptr, Dialogs::OpenKind::File, [&](QWidget*, QFileDialog* dialog) { Open(dialog, In("notes.txt")); }),
      std::vector<std::string>{In("notes.txt")});
  const std::function<void(const Step&)> questions[] = {
      [&](const Step& step) { Ask(nullptr, In("client.exe"), step); },
      [&](const Step& step) { AskOpen(nullptr, Dialogs::OpenKind::File, step); },
  };
  for (const auto& question : questions) {
    std::map<QString, QStringList> rows;  // by name: size, kind, date
    bool whole = true;
    int steps = 0;
    question([&](QWidget*, QFileDialog* dialog) {
      // The size the dialog opens at on a desktop, with a desktop's larger
      // font.
      if (steps == 0) {
        dialog->resize(590, 410);
        QFont font = dialog->font();
        font.setPointSize(16);
        dialog->setFont(font);
      }
      auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      QAbstractItemModel* model = list ? list->model() : nullptr;
      const QModelIndex root = list ? list->rootIndex() : QModelIndex();
      // The file model reads the folder on a thread of its own.
      if (steps > 0 && model && model->rowCount(root) >= 3) {
        for (int row = 0; row < model->rowCount(root); ++row) {
          QStringList& texts = rows[model->index(row, 0, root).data().toString()];
          for (int column = 1; column <= 3; ++column) {
            const QModelIndex cell = model->index(row, column, root);
            const QRect place = list->visualRect(cell);
            texts << cell.data().toString();
            whole = whole && place.width() >= list->fontMetrics().horizontalAdvance(texts.back()) &&
                    place.left() >= 0 && place.right() < list->viewport()->width();
          }
        }
      } else if (++steps < 250) {
        return;
      }
      dialog->reject();
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[QStringLiteral("client")].mid(0, 2), QStringList({QString(), QStringLiteral("文件夹")}));
    EXPECT_EQ(rows[QStringLiteral("notes.txt")].mid(0, 2),
              QStringList({QStringLiteral("2.9 kB"), QStringLiteral("TXT 文件")}));
    EXPECT_EQ(rows[QStringLiteral("client.exe.download")].value(1), QStringLiteral("DOWNLOAD 文件"));
    const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}$"));
    for (const auto& [name, texts] : rows)
      EXPECT_TRUE(date.match(texts.value(2)).hasMatch()) << texts.value(2).toStdString();
    EXPECT_TRUE(whole);
  }
}

// A save dialog, not an open dialog: a file that is there brings the
// replace question, and 否 keeps the dialog open.
TEST_F(SaveDialogTest, AFileThatIsThereIsReplacedOnlyOnYes) {
  WriteFile(In("client.exe"), "the user's file");
  for (const bool replace : {true, false}) {
    SCOPED_TRACE(replace);
    int questions = 0;
    const std::optional<std::string> chosen = Ask(nullptr, In("client.exe"), [&](QWidget* front, QFileDialog* dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(front)) {
        ++questions;
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
      } else if (questions == 0) {
        Save(dialog);
      } else {
        dialog->reject();  // still open after 否
      }
    });
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(chosen, replace ? std::optional<std::string>(In("client.exe")) : std::nullopt);
  }
}

// The folder the dialog opens in: the one a file was last saved in (kept in
// the run directory's settings, so also after a restart), while it is
// there; else the suggested one, while it is there; else the home folder.
// A folder only chosen, where the save then failed, is not remembered.
TEST_F(SaveDialogTest, TheDialogOpensInTheFolderLastSavedTo) {
  for (const char* folder : {"last", "suggested", "chosen"}) ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
  ASSERT_TRUE(Ask(nullptr, In("last/a.bin"), [](QWidget*, QFileDialog* dialog) { Save(dialog); }));
  MessageBoxDialogs().KeepSaveFolder(In("last"));
  EXPECT_NE(ReadFile(run.File("Setting/QtProject.conf")).find(In("last")), std::string::npos);
  ASSERT_EQ(Ask(nullptr, In("chosen/a.bin"),
                [&](QWidget*, QFileDialog* dialog) {
                  dialog->selectFile(QString::fromStdString(In("chosen/a.bin")));
                  Save(dialog);
                }),
            In("chosen/a.bin"));

  const struct Case {
    const char* what;
    std::function<void()> before;
    const char* suggested;
    std::string opensIn;
  } cases[] = {
      {"the folder last saved to", [] {}, "suggested/b.bin", In("last")},
      {"the suggested folder, once the last is gone",
       [&] { QDir(QString::fromStdString(In("last"))).removeRecursively(); }, "suggested/b.bin", In("suggested")},
      {"the home folder, when the suggested one is not there either", [] {}, "missing/b.bin",
       home.path().toStdString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    QString opened;
    QString name;
    Ask(nullptr, In(c.suggested), [&](QWidget*, QFileDialog* dialog) {
      opened = dialog->directory().absolutePath();
      name = dialog->selectedFiles().value(0);
      dialog->reject();
    });
    EXPECT_EQ(opened.toStdString(), c.opensIn);
    EXPECT_EQ(QFileInfo(name).fileName(), QStringLiteral("b.bin"));
  }
}

// A name typed as an address would make a folder "http:"; a folder that
// takes no file would hold the download at 0 % for good. Either is refused
// with a word, and the dialog stays open.
TEST_F(SaveDialogTest, AFolderThatCannotTakeTheFileIsRefusedWithAWord) {
  for (const QString& typed : {QStringLiteral("http://example.com/client.exe"), QStringLiteral("/proc/self/a.bin")}) {
    SCOPED_TRACE(typed.toStdString());
    QString word;
    bool stayedOpen = false;
    const std::optional<std::string> chosen = Ask(nullptr, In("client.exe"), [&](QWidget* front, QFileDialog* dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(front)) {
        word = box->text();
        box->accept();
      } else if (word.isEmpty()) {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        Save(dialog);
      } else {
        stayedOpen = true;
        dialog->reject();
      }
    });
    EXPECT_TRUE(word.startsWith(QStringLiteral("无法保存到文件夹"))) << word.toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(chosen, std::nullopt);
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The save and the open question of a browser's window (a window of its own
// beside the main window) block that window alone: nothing is modal, the
// main window stays usable; closing the browser's window ends the question
// unanswered.
TEST_F(SaveDialogTest, TheQuestionOfABrowsersWindowBlocksThatWindowAlone) {
  QWidget main;
  auto* mainButton = new QPushButton(QStringLiteral("main"), &main);
  main.show();
  WriteFile(In("notes.txt"), "notes");
  const struct Question {
    const char* what;
    std::function<std::vector<std::string>(QWidget* parent, const Step&)> ask;
    std::function<void(QFileDialog*)> answer;
    std::string chosen;
  } questions[] = {
      {"save",
       [&](QWidget* parent, const Step& step) {
         const std::optional<std::string> chosen = Ask(parent, In("client.exe"), step);
         return chosen ? std::vector<std::string>{*chosen} : std::vector<std::string>{};
       },
       Save, In("client.exe")},
      {"open", [&](QWidget* parent, const Step& step) { return AskOpen(parent, Dialogs::OpenKind::File, step); },
       [&](QFileDialog* dialog) { Open(dialog, In("notes.txt")); }, In("notes.txt")},
  };
  for (const Question& question : questions) {
    for (const bool closeTheWindow : {false, true}) {
      SCOPED_TRACE(std::string(question.what) + (closeTheWindow ? ", closed" : ", answered"));
      auto* browser = new QMainWindow(&main);
      browser->setAttribute(Qt::WA_DeleteOnClose);
      auto* page = new QPushButton(QStringLiteral("page"), browser);
      browser->setCentralWidget(page);
      browser->show();
      const QPointer<QMainWindow> open = browser;
      bool shown = false;
      bool nothingModal = false;
      bool browserRested = false;
      bool mainUsable = false;
      const std::vector<std::string> chosen = question.ask(browser, [&](QWidget*, QFileDialog* dialog) {
        shown = dialog->isVisible();
        nothingModal = QGuiApplication::modalWindow() == nullptr;
        browserRested = !page->isEnabled();
        mainUsable = mainButton->isEnabled();
        if (closeTheWindow) {
          browser->close();
        } else {
          question.answer(dialog);
        }
      });
      EXPECT_TRUE(shown);
      EXPECT_TRUE(nothingModal);
      EXPECT_TRUE(browserRested);
      EXPECT_TRUE(mainUsable);
      if (closeTheWindow) {
        EXPECT_EQ(chosen, std::vector<std::string>{});
        EXPECT_TRUE(open.isNull());
      } else {
        EXPECT_EQ(chosen, std::vector<std::string>{question.chosen});
        EXPECT_TRUE(page->isEnabled());
        delete browser;
      }
    }
  }
}

// The open question gives the files or the folder chosen, or nothing when
// cancelled, and opens in the folder last chosen from (kept with the
// program's settings, apart from the folder last saved to), while it is
// there; else in the home folder.
TEST_F(SaveDialogTest, TheOpenQuestionGivesWhatWasChosenAndOpensWhereTheLastCameFrom) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("last")));
  WriteFile(In("last/a.txt"), "a");
  WriteFile(In("last/b.txt"), "b");
  ASSERT_TRUE(Ask(nullptr, In("saved.bin"), [](QWidget*, QFileDialog* dialog) { Save(dialog); }));
  const struct Case {
    const char* what;
    Dialogs::OpenKind kind;
    std::function<void()> before;
    std::string opensIn;
    std::function<void(QFileDialog*)> answer;
    std::vector<std::string> chosen;
  } cases[] = {
      {"one file, at first in the home folder",
       Dialogs::OpenKind::File,
       [] {},
       home.path().toStdString(),
       [&](QFileDialog* dialog) { Open(dialog, In("last/a.txt")); },
       {In("last/a.txt")}},
      {"two files, in the folder last chosen from",
       Dialogs::OpenKind::Files,
       [] {},
       In("last"),
       [](QFileDialog* dialog) {
         dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"a.txt\" \"b.txt\""));
         static_cast<QDialog*>(dialog)->accept();
       },
       {In("last/a.txt"), In("last/b.txt")}},
      {"a folder",
       Dialogs::OpenKind::Folder,
       [] {},
       In("last"),
       [&](QFileDialog* dialog) { Open(dialog, In("last")); },
       {In("last")}},
      {"cancelled, beside the folder chosen",
       Dialogs::OpenKind::File,
       [] {},
       dir.path().toStdString(),
       [](QFileDialog* dialog) { dialog->reject(); },
       {}},
      {"the home folder once the last is gone",
       Dialogs::OpenKind::File,
       [&] { QDir(dir.path()).removeRecursively(); },
       home.path().toStdString(),
       [](QFileDialog* dialog) { dialog->reject(); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    QString opened;
    const std::vector<std::string> chosen = AskOpen(nullptr, c.kind, [&](QWidget*, QFileDialog* dialog) {
      if (opened.isEmpty()) opened = dialog->directory().absolutePath();
      c.answer(dialog);
    });
    EXPECT_EQ(opened.toStdString(), c.opensIn);
    EXPECT_EQ(chosen, c.chosen);
  }
}

}  // namespace
}  // namespace yz::test
