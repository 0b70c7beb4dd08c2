// The hero-mission routine: walks the towns from the user's start town and
// sweeps the first one that has a sweepable mission.

#include <cstdint>
#include <vector>

#include "features/quests/heromission/hero_mission.h"
#include "session/globals.h"
#include "session/registry.h"
#include "session/start_time.h"

namespace yz {
namespace {

constexpr int64_t kSweepPower = 5;
constexpr std::size_t kTownKeyColumn = 3;
constexpr int32_t kFirstHeroTownKey = 4;
constexpr int32_t kLastHeroTownKey = 50;

// What one town's list says.
enum class TownOutcome { Swept, NextTown, DayDone, Unknown };

TownOutcome SweepTown(SessionContext& session, int32_t town, const SessionWatch& watch) {
  // An ask that gets no answer must not be judged by the previous town's
  // list: emptied, it ends the walk as an empty list does.
  session.runState.heroMissionList.clear();
  RequestHeroMissionGetHeroMissionList(session, town);
  if (watch.Ended()) return TownOutcome::Unknown;
  const std::vector<HeroMissionEntry> missions = session.runState.heroMissionList;
  if (missions.empty()) return TownOutcome::Unknown;
  for (const HeroMissionEntry& mission : missions) {
    if (mission.available != 1) return TownOutcome::DayDone;
    if (mission.sweepable != 1) continue;
    RequestHeroMissionStartPractice(session, town, session.settings.heroMissionSellDrops ? 1 : 0);
    if (watch.Ended()) return TownOutcome::Unknown;
    // Sent whatever the start's outcome, as the game's own client does.
    RequestHeroMissionQuickly(session);
    return TownOutcome::Swept;
  }
  return TownOutcome::NextTown;
}

}  // namespace

std::vector<int32_t> ListHeroMissionTowns() {
  std::vector<int32_t> towns;
  G().gameDatabase.Table("Towns").ForEachMember([&](std::string_view id, const Json& row) {
    const int32_t key = row.At(kTownKeyColumn).AsInt32();
    if (key >= kFirstHeroTownKey && key <= kLastHeroTownKey) towns.push_back(Json::FromString(id).AsInt32());
  });
  return towns;
}

void RunHeroMissions(SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  const int64_t power = int64_t{session.player.power} + session.player.extraPower;
  if (!settings.autoHeroMission || session.flags.heroMissionsDone != 0 || power < kSweepPower ||
      session.countdowns[warCooldown] > 0) {
    return;
  }
  if (settings.heroMissionTimed && !StartTimeReached(settings.heroMissionTime)) return;

  const SessionWatch watch;
  const int32_t startTown = settings.heroMissionStartTown;
  for (const int32_t town : ListHeroMissionTowns()) {
    if (town < startTown) continue;
    switch (SweepTown(session, town, watch)) {
      case TownOutcome::NextTown:
        continue;
      case TownOutcome::DayDone:
        session.flags.heroMissionsDone = 1;
        return;
      case TownOutcome::Swept:
      case TownOutcome::Unknown:
        return;
    }
  }
  session.flags.heroMissionsDone = 1;
}

}  // namespace yz
