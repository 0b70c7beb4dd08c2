// The main-line sweep routine, the module's request builders and its
// registration.

#include <cstdint>

#include "features/inventory/merchant/merchant.h"
#include "features/quests/mission/mission.h"
#include "features/quests/sweep/sweep.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/registry.h"
#include "session/start_time.h"

namespace yz {
namespace {

// Power is swept in steps of this much; less cannot start a sweep.
constexpr int64_t kSweepPowerStep = 5;

enum class PracticeRequest { PracticeInfo, StartPractice, Quickly, StopPractice };
// In the order of PracticeRequest.
constexpr RequestRow kPracticeRequests[] = {
    {"Mod_MissionPractice_Base", "get_practice_info", 3},
    {"Mod_MissionPractice_Base", "start_practice", 3},
    {"Mod_MissionPractice_Base", "quickly", 2},
    {"Mod_MissionPractice_Base", "stop_practice", 1},
};

// Floor division, so that a total below the reserve rounds away from 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

int RequestMissionPracticeGetPracticeInfo(SessionContext& session, int32_t missionId) {
  return SendRequestRow(session, kPracticeRequests, PracticeRequest::PracticeInfo, ArgumentText().Number(missionId));
}

int RequestMissionPracticeStartPractice(SessionContext& session, int32_t missionId, int32_t amount, int32_t sellDrops) {
  return SendRequestRow(session, kPracticeRequests, PracticeRequest::StartPractice,
                        ArgumentText().Number(missionId).Number(amount).Number(sellDrops));
}

int RequestMissionPracticeQuickly(SessionContext& session, int32_t value) {
  return SendRequestRow(session, kPracticeRequests, PracticeRequest::Quickly, ArgumentText().Number(value));
}

int RequestMissionPracticeStopPractice(SessionContext& session) {
  return SendRequestRow(session, kPracticeRequests, PracticeRequest::StopPractice);
}

int32_t FindHighestMission(SessionContext& session) {
  RequestMissionGetSections(session, FindTownIdByKey(session.player.townKey));
  // An unanswered request leaves the previous list, which is searched.
  int32_t highest = 0;
  for (const SectionMissionEntry& entry : session.runState.sectionMissions) {
    if (entry.passed == 1) highest = entry.missionId;
  }
  return highest;
}

void RunMainLineSweep(SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  const int64_t power = int64_t{session.player.power} + session.player.extraPower;
  if (!settings.autoMainMission || power <= settings.mainMissionRunPower || session.countdowns[warCooldown] > 0) {
    return;
  }
  if (settings.mainMissionTimed && !StartTimeReached(settings.mainMissionTime)) return;

  const int64_t amount = kSweepPowerStep * FloorDiv(power - settings.mainMissionReservePower, kSweepPowerStep);
  // A run power set below the reserve lets the gate pass with nothing to
  // sweep; the server would only refuse such a start.
  if (amount < kSweepPowerStep) {
    AppendLog(session, "[副本]主线体力不足" + std::to_string(kSweepPowerStep) + "点,不扫荡");
    return;
  }
  const SessionWatch watch;
  int32_t mission = 0;
  if (settings.mainMissionHighest) {
    mission = FindHighestMission(session);
    if (watch.Ended()) return;
    if (mission <= 0) {
      AppendLog(session, "[副本]未取到最高挂机副本");
      return;
    }
  } else {
    mission = settings.mainMissionId;
    if (mission <= 0) {
      AppendLog(session, "[副本]未设置主线副本,不扫荡");
      return;
    }
  }
  const int32_t sellDrops = session.settings.mainMissionSellDrops ? 1 : 0;
  RequestMissionPracticeGetPracticeInfo(session, mission);
  if (watch.Ended()) return;
  AppendLog(session, "[副本]主线副本扫荡开始");
  RequestMissionPracticeStartPractice(session, mission, static_cast<int32_t>(amount), sellDrops);
  if (watch.Ended()) return;
  RequestMissionPracticeQuickly(session);
}

void RegisterMainLineSweep() {
  RegisterRoutine("RunMainLineSweep", RunMainLineSweep);
  RegisterReplyDispatcher("Mod_MissionPractice_Base", DispatchMissionPracticeReply);
}

}  // namespace yz
