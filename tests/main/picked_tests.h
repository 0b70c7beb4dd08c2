#pragma once
// Runs the tests that the filter picks. A run that picks none fails: a
// CTest entry whose filter matches no test tests nothing, and must not pass.

#include <gtest/gtest.h>

#include <cstdio>

namespace yz::test {

inline int RunPickedTests() {
  const int result = RUN_ALL_TESTS();
  if (result == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fputs("No test matches the filter: nothing was tested.\n", stderr);
    return 1;
  }
  return result;
}

}  // namespace yz::test
