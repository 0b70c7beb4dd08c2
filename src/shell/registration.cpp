/*
 * RegisterAll calls every feature's registration function once per call, one after another in the
 * order written. It keeps no state and returns nothing, so the registries hold whatever these
 * calls leave in them.
 */
#include "shell/registration.h"

#include "engine/formation.h"
#include "engine/registration.h"
#include "features/daily/assistant/assistant.h"
#include "features/daily/dice/dice.h"
#include "features/daily/faction/faction.h"
#include "features/daily/farm/farm.h"
#include "features/daily/fate/fate.h"
#include "features/daily/flowers/flowers.h"
#include "features/daily/peach/peach.h"
#include "features/daily/pet/pet.h"
#include "features/daily/research/research.h"
#include "features/daily/rewards/rewards.h"
#include "features/daily/rulai/rulai.h"
#include "features/daily/travel/travel.h"
#include "features/daily/worship/worship.h"
#include "features/events/arena/arena.h"
#include "features/events/campwar/camp_war.h"
#include "features/events/multiplayer/multiplayer.h"
#include "features/events/nineregions/nine_regions.h"
#include "features/events/tower/tower.h"
#include "features/events/worldboss/world_boss.h"
#include "features/events/worldwar/world_war.h"
#include "features/events/zodiac/zodiac.h"
#include "features/inventory/bag/bag_registration.h"
#include "features/inventory/merchant/merchant.h"
#include "features/inventory/roles/roles.h"
#include "features/inventory/training/training.h"
#include "features/quests/heromission/hero_mission.h"
#include "features/quests/material/material.h"
#include "features/quests/mission/mission.h"
#include "features/quests/missionbox/mission_box.h"
#include "features/quests/practice/practice.h"
#include "features/quests/quest/quest_module.h"
#include "features/quests/sweep/sweep.h"
#include "session/connection/registration.h"
#include "session/login/login_sequence.h"
#include "session/player/player_module.h"

namespace yz {

// Nothing is remembered between calls: each call of RegisterAll runs every function below again.
void RegisterAll() {
  // The connection, the player module and login run first, ahead of the engine and every feature.
  RegisterConnection();
  RegisterPlayerModule();
  RegisterLogin();
  // The engine and formation come next, then the bag.
  RegisterEngine();
  RegisterFormation();
  RegisterBag();
  // From here through MissionBox come the quest and mission registrations.
  RegisterQuests();
  RegisterMissions();
  RegisterHeroMissions();
  RegisterMainLineSweep();
  RegisterMaterialCollection();
  RegisterPractice();
  RegisterMissionBox();
  // Merchant opens a long run of daily features, with roles, partners and training placed among
  // them.
  RegisterMerchant();
  RegisterDailyRewards();
  RegisterResearch();
  RegisterFaction();
  RegisterFlowers();
  RegisterRolesAndPartners();
  RegisterTraining();
  RegisterFarm();
  RegisterTravelEvents();
  RegisterPetFeeding();
  RegisterRulai();
  RegisterLuckyDice();
  RegisterPeachPicking();
  RegisterWorship();
  RegisterFateHunting();
  RegisterAssistant();
  // Timed events close the list, ending with world war.
  RegisterWorldBoss();
  RegisterCampWar();
  RegisterMultiplayerDungeon();
  RegisterArena();
  RegisterTower();
  RegisterNineRegions();
  RegisterZodiac();
  RegisterWorldWar();
}

}  // namespace yz
