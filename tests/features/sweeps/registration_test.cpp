// The start-up registration hands the scheduler and the router the sweeps'
// routines and dispatchers.

#include "shell/registration.h"

#include <gtest/gtest.h>

#include "session/registry.h"

namespace yz::test {
namespace {

TEST(SweepsRegistration, RoutinesAndDispatchersAreFoundByName) {
  ClearRegistries();
  RegisterAll();
  for (const char* routine :
       {"RunQuests", "RunMainLineSweep", "RunMaterialCollection", "RunPractice", "RunHeroMissions"}) {
    EXPECT_NE(FindRoutine(routine), nullptr) << routine;
  }
  for (const char* module : {"Mod_Quest_Base", "Mod_Mission_Base", "Mod_MissionPractice_Base", "Mod_MissionBox_Base",
                             "Mod_HeroMission_Base"}) {
    EXPECT_NE(FindReplyDispatcher(module), nullptr) << module;
  }
  ClearRegistries();
}

}  // namespace
}  // namespace yz::test
