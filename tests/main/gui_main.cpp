// The entry of the test programs that build widgets: one QApplication for the
// whole run, offscreen unless the environment says otherwise.
#include <gtest/gtest.h>

#include <QApplication>

#include "main/picked_tests.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return yz::test::RunPickedTests();
}
