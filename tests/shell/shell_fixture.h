#pragma once
// A blank program state for shell tests: fresh globals, an empty run
// directory, scripted message boxes and no registrations left from earlier
// tests.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/registry.h"
#include "shell/program_exit.h"
#include "support/fakes.h"
#include "support/test_state.h"

namespace yz::test {

class ShellTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    exitCodes().clear();
    SetProgramExit([](int code) { exitCodes().push_back(code); });
  }
  void TearDown() override {
    SetProgramExit(nullptr);
    // A test that applied the skin leaves the desktop's look behind. The
    // style sheet is a property of the widget application; the model's
    // test programs have none to clear.
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->inherits("QApplication")) {
      app->setProperty("styleSheet", QString());
    }
  }
  // Exit codes asked for through the replaceable program exit.
  static std::vector<int>& exitCodes() {
    static std::vector<int> codes;
    return codes;
  }

  TempRunDir dir_;
  ScriptedDialogs dialogs_;
  FakeRandom random_;
};

}  // namespace yz::test
