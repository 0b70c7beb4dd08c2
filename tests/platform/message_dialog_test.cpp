// The real message boxes: a box runs its own event loop, so the work the
// window is owed before its events run (a put-off redraw) is paid first.
#include "platform/message_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/pump.h"
#include "support/message_box_answer.h"

namespace yz {
namespace {

int g_hookRuns = 0;

TEST(MessageDialogTest, TheOwedWorkIsPaidBeforeTheBoxRunsItsLoop) {
  g_hookRuns = 0;
  SetEventPassHook([] { ++g_hookRuns; });
  int hookRunsWhileShown = -1;
  QTimer::singleShot(0, [&hookRunsWhileShown] {
    hookRunsWhileShown = g_hookRuns;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  MessageBoxDialogs().Message(nullptr, "砚舟", "提示", DialogIcon::Information);
  SetEventPassHook(nullptr);
  EXPECT_EQ(hookRunsWhileShown, 1);
  EXPECT_EQ(g_hookRuns, 1);
}

// A short text under a caption: the box is as wide as the caption with
// room for a title bar's icon and buttons beside it.
TEST(MessageDialogTest, TheBoxIsWideEnoughForItsCaption) {
  for (const char* caption : {"提示", "砚舟浏览器-731K 在线升级提示"}) {
    SCOPED_TRACE(caption);
    int width = 0;
    int captionWidth = 0;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        width = box->width();
        captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
        box->accept();
      }
    });
    MessageBoxDialogs().Message(nullptr, caption, "下载完毕!", DialogIcon::Information);
    EXPECT_GT(captionWidth, 0);
    EXPECT_GE(width, captionWidth + 150);
  }
}

// The close question is answered while a reply's handler waits inside the
// box's loop: the box cannot return before that wait has ended, but OK
// takes effect as it is clicked, and so ends the wait at once.
TEST(MessageDialogTest, OkTakesEffectAsItIsClickedThoughAWaitRunsInsideTheBox) {
  const test::OkFromAWaitInsideTheNextBox answer;
  int okRuns = 0;
  EXPECT_TRUE(
      MessageBoxDialogs().ConfirmAtOnce(nullptr, "退出", "您要退出关闭软件么？", DialogIcon::Question, [&okRuns] {
        ++okRuns;
        BeginQuit();
      }));
  EXPECT_TRUE(answer.WaitEndedByTheAnswer());
  EXPECT_EQ(okRuns, 1);
  ResetQuitting();
}

// A box that a window beside the main window asks ("设置热键成功！" of the
// boss-key window) belongs to that window: its controls rest while the box is
// open, but nothing is modal, so the main window can still be used and
// closed. A control the window had disabled itself stays disabled after.
TEST(MessageDialogTest, ABoxOfASecondaryWindowBlocksThatWindowAlone) {
  QWidget main;
  auto* mainButton = new QPushButton(QStringLiteral("main"), &main);
  main.show();
  auto* tool = new QWidget(&main, Qt::Window);
  auto* toolButton = new QPushButton(QStringLiteral("ok"), tool);
  toolButton->move(0, 40);
  auto* restingButton = new QPushButton(QStringLiteral("resting"), tool);
  restingButton->setEnabled(false);
  tool->show();

  bool boxShown = false;
  bool nothingModal = false;
  bool toolRested = false;
  bool mainUsable = false;
  QTimer::singleShot(0, [&] {
    auto* box = tool->findChild<QMessageBox*>();
    boxShown = box && box->isVisible();
    nothingModal = QGuiApplication::modalWindow() == nullptr && QApplication::activeModalWidget() == nullptr;
    toolRested = !toolButton->isEnabled();
    mainUsable = mainButton->isEnabled();
    if (box) box->button(QMessageBox::Ok)->click();
  });
  MessageBoxDialogs().Message(toolButton, "提示", "设置热键成功！", DialogIcon::Information);
  EXPECT_TRUE(boxShown);
  EXPECT_TRUE(nothingModal);
  EXPECT_TRUE(toolRested);
  EXPECT_TRUE(mainUsable);
  EXPECT_TRUE(toolButton->isEnabled());
  EXPECT_FALSE(restingButton->isEnabled());
}

// The window a box belongs to goes away while the box is open (closed and
// deleted from the box's own loop): the box goes with it and the question
// returns at once, as not answered, rather than wait for ever. The box runs
// in a process of its own with a time limit, so a box that never returns
// fails the test rather than hang the run.
[[noreturn]] void AskInAWindowThatIsDeletedMeanwhile() {
  std::signal(SIGALRM, [](int) {
    constexpr char kLate[] = "the box did not return within the time limit\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, kLate, sizeof kLate - 1);
    _exit(2);
  });
  alarm(20);
  QWidget main;
  main.show();
  QPointer<QWidget> tool = new QWidget(&main, Qt::Window);
  auto* toolButton = new QPushButton(QStringLiteral("ok"), tool);
  tool->show();
  QObject guard;
  bool boxShown = false;
  QTimer::singleShot(0, &guard, [&] {
    boxShown = tool && tool->findChild<QMessageBox*>() != nullptr;
    if (tool) tool->deleteLater();
  });
  const bool answer = MessageBoxDialogs().Confirm(toolButton, "提示", "保存吗？", DialogIcon::Question);
  alarm(0);
  std::fprintf(stderr, "answer %d, box shown %d, window gone %d\n", answer, boxShown, tool.isNull());
  std::fflush(stderr);
  std::_Exit(!answer && boxShown && tool.isNull() ? 0 : 1);
}

TEST(MessageDialogTest, ABoxWhoseWindowIsDeletedReturnsWithIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AskInAWindowThatIsDeletedMeanwhile(), ::testing::ExitedWithCode(0),
              "answer 0, box shown 1, window gone 1");
}

}  // namespace
}  // namespace yz
