#pragma once
// A target's invariant: a broken one ends the run as a finding.

#include <cstdio>
#include <cstdlib>

namespace yz::fuzz {

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace yz::fuzz
