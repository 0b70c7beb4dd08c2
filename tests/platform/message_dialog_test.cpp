// The real message boxes: a box runs its own event loop, so the work the
// window is owed before its events run (a put-off redraw) is paid first.
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/pump.h"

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

}  // namespace
}  // namespace yz
