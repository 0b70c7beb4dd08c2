// Fighting a whole story mission: enter, load the template, fight every
// monster in template order while respecting the server's fight cooldown,
// then rank, box, award and back to town.

#include <algorithm>
#include <limits>
#include <optional>

#include "features/quests/mission/mission.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/requests.h"

namespace yz {
namespace {

// After this many waits the fight goes ahead whatever the cooldown says.
constexpr int kMaxCooldownWaits = 5;
// A refused fight is tried this often in all.
constexpr int kFightAttempts = 4;
constexpr int kPauseAfterFightMs = 2000;
// The cooldown is the server's number of seconds, which in milliseconds may
// not fit the int that one WaitPumping call takes.
constexpr int64_t kLongWaitStepMs = std::numeric_limits<int>::max();

struct TemplateMonster {
  int32_t target;  // sent with fight_monster
  int32_t kind;    // for its name
};

std::optional<TemplateMonster> ReadMonster(const Json& monster) {
  const Json target = monster.Get("id");
  const Json kind = monster.Get("monster_id");
  if (!target.IsNumber() || !kind.IsNumber()) return std::nullopt;
  return TemplateMonster{target.AsInt32(), kind.AsInt32()};
}

// False when the program quits or the session was replaced meanwhile.
bool WaitLong(int64_t ms, const SessionWatch& watch) {
  while (ms > 0) {
    const int64_t step = std::min(ms, kLongWaitStepMs);
    if (!WaitPumping(static_cast<int>(step)) || watch.Ended()) return false;
    ms -= step;
  }
  return true;
}

// Asks the story-mission cooldown and waits while the server reports one.
// It may follow a refused fight's wait, so it asks its watch first.
bool WaitMissionCooldown(SessionContext& session, const SessionWatch& watch) {
  if (watch.Ended()) return false;
  RequestPlayerGetPlayerWarCdTime(session, kMissionCooldownKind);
  for (int waits = 0; waits < kMaxCooldownWaits; ++waits) {
    if (watch.Ended()) return false;
    const int32_t seconds = session.countdowns[missionWarCooldown];
    if (seconds <= 0) break;
    if (!WaitLong(int64_t{seconds} * 1000, watch)) return false;
    RequestPlayerGetPlayerWarCdTime(session, kMissionCooldownKind);
  }
  return !watch.Ended();
}

bool Refused(const SessionContext& session) {
  return session.runState.fightResult == static_cast<int32_t>(MissionFightResult::Refused);
}

void SendFight(SessionContext& session, int32_t target) {
  session.runState.fightResult = static_cast<int32_t>(MissionFightResult::None);
  RequestMissionFightMonster(session, target);
}

enum class MonsterOutcome { Fought, Refused, CutShort };

MonsterOutcome FightMonster(SessionContext& session, const TemplateMonster& monster, const SessionWatch& watch) {
  if (!WaitMissionCooldown(session, watch)) return MonsterOutcome::CutShort;
  AppendLog(session, "[副本]打怪:" + GetMonsterName(monster.kind));
  SendFight(session, monster.target);
  for (int attempt = 1; attempt < kFightAttempts && Refused(session); ++attempt) {
    if (!WaitMissionCooldown(session, watch)) return MonsterOutcome::CutShort;
    SendFight(session, monster.target);
  }
  if (!WaitPumping(kPauseAfterFightMs) || watch.Ended()) return MonsterOutcome::CutShort;
  return Refused(session) ? MonsterOutcome::Refused : MonsterOutcome::Fought;
}

// Fights every monster of the template; false when the mission was given up
// (the player is then back in town) or cut short.
bool FightMonsters(SessionContext& session, const Json& scenes, const SessionWatch& watch) {
  const std::size_t sceneCount = scenes.Size();
  for (std::size_t s = 0; s < sceneCount; ++s) {
    const Json monsters = scenes.At(s).Get("monsters");
    const std::size_t monsterCount = monsters.IsArray() ? monsters.Size() : 0;
    for (std::size_t m = 0; m < monsterCount; ++m) {
      const std::optional<TemplateMonster> monster = ReadMonster(monsters.At(m));
      // A monster the template does not say how to fight ends the mission as
      // a refusal would.
      const MonsterOutcome outcome = monster ? FightMonster(session, *monster, watch) : MonsterOutcome::Refused;
      if (outcome == MonsterOutcome::CutShort) return false;
      if (outcome == MonsterOutcome::Refused) {
        RequestTownEnterTown(session, session.player.townId);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int FightMission(SessionContext& session, int32_t missionId) {
  if (session.player.power == 0) return 0;
  const SessionWatch watch;
  RequestMissionEnterMission(session, missionId);
  if (watch.Ended()) return 0;
  if (session.runState.inMission == 0) {
    AppendLog(session, "[副本]未能进入任务副本");
    return 0;
  }
  AppendLog(session, "[副本]获取副本怪物信息");
  const Json missionTemplate = LoadMissionTemplate(session, missionId);
  if (watch.Ended()) return 0;
  session.runState.currentMissionTemplate = missionTemplate;
  const Json scenes = missionTemplate.Get("scenes");
  if (!scenes.IsArray() || scenes.Size() == 0) {
    AppendLog(session, "[副本]未获得副本怪物信息");
    return 0;
  }
  if (!FightMonsters(session, scenes, watch)) return 0;

  using Closing = int (*)(SessionContext&);
  for (const Closing request : {RequestMissionRankMission, RequestMissionOpenBox, RequestMissionPickupAward}) {
    request(session);
    if (watch.Ended()) return 0;
  }
  RequestTownEnterTown(session, session.player.townId);
  return 1;
}

int32_t PickSectionMission(const SessionContext& session, int32_t missionId) {
  const std::vector<SectionMissionEntry>& missions = session.runState.sectionMissions;
  if (missions.empty()) return 0;
  for (const SectionMissionEntry& entry : missions) {
    if (entry.missionId == missionId) return missionId;
  }
  return missions.back().missionId;
}

}  // namespace yz
