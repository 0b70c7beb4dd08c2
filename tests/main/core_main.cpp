// The entry of the model's test programs: one QCoreApplication for the whole
// run, so they need no display and no widget library.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "main/picked_tests.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return yz::test::RunPickedTests();
}
