// The real message boxes: a box runs its own event loop, so the work the
// window is owed before its events run (a put-off redraw) is paid first.
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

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

}  // namespace
}  // namespace yz
