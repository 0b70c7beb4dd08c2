#pragma once
// Fixtures of the small daily activities' tests: the character services'
// fixtures with the activities' headers and a few helpers for scripting the
// fake game server.

#include <string>
#include <vector>

#include "features/daily/assistant/assistant.h"
#include "features/daily/dice/dice.h"
#include "features/daily/fate/fate.h"
#include "features/daily/peach/peach.h"
#include "features/daily/pet/pet.h"
#include "features/daily/rulai/rulai.h"
#include "features/daily/worship/worship.h"
#include "features/services_support/services_fixture.h"

namespace yz::test {

// A reply body whose first value is a status constant: "[<status>,rest]".
inline std::string WithStatus(const std::string& constant, const std::string& rest = "") {
  return "[" + Status(constant) + (rest.empty() ? "" : "," + rest) + "]";
}

// The actions of the requests the server read, in order, leaving them
// recorded.
inline std::vector<std::string> ActionsOf(const std::vector<std::string>& sent) {
  std::vector<std::string> actions;
  for (const std::string& line : sent) actions.push_back(line.substr(0, line.find(' ')));
  return actions;
}

}  // namespace yz::test
