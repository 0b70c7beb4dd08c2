// The start-up registration hands the scheduler and the router every
// routine and dispatcher of the character services.

#include "shell/registration.h"

#include <gtest/gtest.h>

#include "session/registry.h"

namespace yz::test {
namespace {

TEST(ServicesRegistration, RoutinesAndDispatchersAreFoundByName) {
  ClearRegistries();
  RegisterAll();
  for (const char* routine : {"RunSendFlowers", "RunDailyRewards", "RunMysteryMerchant", "RunResearchUpgrade",
                              "RunFactionIncense", "RunSevenStarSeal"}) {
    EXPECT_NE(FindRoutine(routine), nullptr) << routine;
  }
  for (const char* module : {"Mod_Research_Base", "Mod_Faction_Base", "Mod_SendFlower_Base", "Mod_Friend_Base",
                             "Mod_Role_Base", "Mod_Partners_Base", "Mod_Training_Base", "Mod_Notify_Base"}) {
    EXPECT_NE(FindReplyDispatcher(module), nullptr) << module;
  }
  ClearRegistries();
}

}  // namespace
}  // namespace yz::test
