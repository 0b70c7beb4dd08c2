// The program's own boxes for a web page, asked directly: within the screen
// whatever the page writes, their titles whole, owned by the page's window,
// with a dialog's title bar, and the leave question in the program's words.

#include "platform/browser/page_box_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace yz::test {
namespace {

// What the player saw of a box.
struct Seen {
  bool shown = false;
  QString title;
  QRect frame;
  QStringList buttons;  // the texts of its push buttons
  QRect buttonsFrame;   // where they are, on the screen
  QString text;
  QRect textFrame;        // where the text is, on the screen
  bool scrolls = false;   // the text scrolls inside the box
  bool linesFit = false;  // no line is wider than the text's view
  Qt::WindowFlags flags;
  QWindow* owner = nullptr;
};

// The page's window, partly beyond the screen's lower right corner, as a
// player may have dragged it.
class PageBoxDialogTest : public ::testing::Test {
 protected:
  PageBoxDialogTest() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(area.right() - 300, area.bottom() - 200, 500, 400);
    window.show();
  }

  // Runs ask while a player looks at the box that comes up and presses the
  // button that reads `press`.
  Seen Look(const QString& press, const std::function<void()>& ask) {
    Seen seen;
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QDialog*>(top);
        if (!box || !box->isVisible() || seen.shown) continue;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.frame = box->frameGeometry();
        seen.flags = box->windowFlags();
        seen.owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        if (auto* text = box->findChild<QTextEdit*>()) {
          seen.text = text->toPlainText();
          seen.textFrame = QRect(text->mapToGlobal(QPoint()), text->size());
          seen.scrolls = text->verticalScrollBar()->maximum() > 0;
          seen.linesFit = text->document()->size().width() <= text->viewport()->width();
        }
        QPushButton* pressed = nullptr;
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
          seen.buttons << button->text();
          seen.buttonsFrame |= QRect(button->mapToGlobal(QPoint()), button->size());
          if (button->text() == press) pressed = button;
        }
        if (press == QStringLiteral("Return")) {
          // The player clicks into the message first, as to select it.
          auto* text = box->findChild<QTextEdit*>();
          if (text) QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
          QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        } else if (pressed) {
          pressed->click();
        } else {
          box->reject();
        }
      }
    });
    player.start(10);
    ask();
    return seen;
  }

  QWidget window;
};

// Long texts: the box stays within the screen's free area with every button
// on it; the text is there whole, broken into lines that the box shows and
// scrolling inside when they are more than the screen holds, or (a site's
// own name for what it guards) cut.
struct LongCase {
  const char* name;
  PageBoxKind kind;
  QString text;
  bool scrolls = false;
  bool credentials = false;  // text is the realm of a password box
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

QString Lines(int count) {
  QString text;
  for (int i = 1; i <= count; ++i) text += QStringLiteral("公告第 %1 行\n").arg(i);
  return text.trimmed();
}

class PageBoxLong : public PageBoxDialogTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(PageBoxLong, StaysWithinTheScreen) {
  const LongCase& c = GetParam();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const Seen seen = Look(c.credentials ? QStringLiteral("取消") : QStringLiteral("确定"), [&] {
    if (c.credentials) {
      CurrentPageBoxes().AskCredentials(&window, "127.0.0.1:26801", c.text.toStdString());
    } else {
      CurrentPageBoxes().Ask(&window, {c.kind, "127.0.0.1:26801", c.text.toStdString(), "d", false});
    }
  });
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(area.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " " << seen.frame.width() << "x"
                                         << seen.frame.height();
  EXPECT_TRUE(area.contains(seen.buttonsFrame));
  EXPECT_TRUE(seen.frame.contains(seen.textFrame));
  EXPECT_TRUE(seen.linesFit);
  if (c.credentials) {
    EXPECT_LT(seen.text.size(), 300);
    EXPECT_TRUE(seen.text.contains(c.text.left(50)));
    EXPECT_TRUE(seen.text.endsWith(QStringLiteral("…")));
  } else {
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.scrolls, c.scrolls);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(LongTexts, PageBoxLong, ::testing::Values(
    LongCase{"EightyLines", PageBoxKind::Alert, Lines(80), true},
    LongCase{"UnbrokenAddress", PageBoxKind::Alert, QStringLiteral("http://127.0.0.1/") + QString(600, 'a'), false},
    LongCase{"TwentyThousandCharacters", PageBoxKind::Confirm, QString(20000, 'x'), true},
    LongCase{"LongPrompt", PageBoxKind::Prompt, QString(3000, QChar(0x5b57)), true},
    LongCase{"PasswordRealm", PageBoxKind::Alert, QString(3000, 'r'), false, true}),
    [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });
// clang-format on

// A short box: wide enough for its title to show whole beside a title
// bar's icon and buttons; a dialog's title bar (close, no minimise or
// maximise); owned by the page's window, which keeps it above that window.
TEST_F(PageBoxDialogTest, AShortBoxShowsItsTitleWholeOverItsWindow) {
  const Seen seen = Look(QStringLiteral("确定"), [&] {
    CurrentPageBoxes().Ask(&window, {PageBoxKind::Alert, "127.0.0.1:26801", "hi", {}, false});
  });
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, QStringLiteral("127.0.0.1:26801 上的网页显示"));
  const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(seen.title);
  EXPECT_GE(seen.frame.width(), titleWidth + 150);
  // The message spans the box, not a narrow column at its left.
  EXPECT_GE(seen.textFrame.width(), seen.frame.width() - 60);
  EXPECT_TRUE(seen.flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(seen.owner, window.windowHandle());
}

// Under the program's skin, which gives text views a frame and a white
// ground, the message still reads as the box's text: a short one shows
// whole, with no frame to scroll in.
TEST_F(PageBoxDialogTest, UnderTheSkinTheMessageIsPlainText) {
  qApp->setStyleSheet(QStringLiteral("QTextEdit { border: 6px solid black; background: white; }"));
  const Seen seen = Look(QStringLiteral("确定"), [&] {
    CurrentPageBoxes().Ask(&window, {PageBoxKind::Alert, "127.0.0.1:26801", "第一行\n第二行", {}, false});
  });
  qApp->setStyleSheet(QString());
  ASSERT_TRUE(seen.shown);
  EXPECT_FALSE(seen.scrolls);
  EXPECT_TRUE(seen.linesFit);
}

// Return answers a box with its first button, wherever the player clicked
// in it before.
TEST_F(PageBoxDialogTest, ReturnAnswersWithTheFirstButton) {
  std::optional<PageBoxAnswer> answer;
  const Seen seen = Look(QStringLiteral("Return"), [&] {
    answer = CurrentPageBoxes().Ask(&window, {PageBoxKind::Confirm, "127.0.0.1:26801", "继续吗？", {}, false});
  });
  ASSERT_TRUE(seen.shown);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->accepted);
}

// The question before a page is left speaks the program's words, whatever
// the page wrote, and its buttons answer it.
TEST_F(PageBoxDialogTest, TheLeaveQuestionAsksInItsOwnWords) {
  for (const bool leave : {true, false}) {
    SCOPED_TRACE(leave);
    std::optional<PageBoxAnswer> answer;
    const Seen seen = Look(leave ? QStringLiteral("离开") : QStringLiteral("取消"), [&] {
      answer = CurrentPageBoxes().Ask(&window, {PageBoxKind::Leave, "127.0.0.1:26801", "page text", {}, false});
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("离开此页面"));
    EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("离开"), QStringLiteral("取消")}));
    EXPECT_EQ(seen.text, QStringLiteral("您确定要离开此页面吗？您所做的更改可能不会保存。"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->accepted, leave);
    EXPECT_EQ(seen.owner, window.windowHandle());
  }
}

}  // namespace
}  // namespace yz::test
