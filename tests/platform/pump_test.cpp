// Waiting with the event loop running: even a wait of no time lets pending
// events through once.
#include "platform/pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

namespace yz {
namespace {

TEST(WaitPumpingTest, AWaitOfNoTimeProcessesPendingEventsOnce) {
  for (const int ms : {0, -5}) {
    SCOPED_TRACE(ms);
    int ran = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitPumping(ms));
    EXPECT_EQ(ran, 1);
  }
}

TEST(WaitPumpingTest, AQuittingProgramDoesNotWait) {
  BeginQuit();
  int ran = 0;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
  EXPECT_FALSE(WaitPumping(0));
  ResetQuitting();
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace yz
