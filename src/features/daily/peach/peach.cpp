/*
 * Peach picking runs as a chain of requests, each guarded by a SessionWatch check. RunPeachPicking
 * acts only when auto-picking is on, more peaches are left than the reserve, and the peach
 * cooldown is at 0. It then refreshes the peach count, then the player info, then the cooldown. It
 * puts up the peach formation and sends one pick. The peach_info reply writes
 * session.counters.peachesLeft, which the routine reads again before going on, and the get_peach
 * reply only logs the outcome.
 */
#include "features/daily/peach/peach.h"

#include <optional>

#include "engine/formation.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/requests.h"
#include "session/status_codes.h"

namespace yz {
namespace {

enum class PeachRequest { PeachInfo, PlayerInfo, GetPeach };
// In the order of PeachRequest.
constexpr RequestRow kPeachRequests[] = {
    {"Mod_GetPeach_Base", "peach_info", 3},
    {"Mod_GetPeach_Base", "player_info", 3},
    {"Mod_GetPeach_Base", "get_peach", 3},
};

// The fight cooldown kind that the server keeps for peaches.
constexpr int32_t kPeachCooldownKind = 17;

// The get_peach reply must hold at least four values, though only positions 0 and 1 are read.
constexpr std::size_t kGetPeachValues = 4;
// The peach_info reply carries the count at position 1; position 0 is not read.
constexpr std::size_t kPeachInfoValues = 2;

constexpr ActionRow kGetPeachActions[] = {
    {"get_peach", OnGetPeachGetPeach},
    {"peach_info", OnGetPeachPeachInfo},
    {"player_info", OnGetPeachPlayerInfo},
};

constexpr StatusText kPickRefusals[] = {
    {"GetPeach.FAILURE", "[仙桃]摘取失败,元宝不足"},
    {"GetPeach.NOT_ENOUGH_PEACH_COUNT", "[仙桃]没有仙桃可摘"},
};

// Strictly greater: with a reserve of 3, four peaches allow a pick and three do not.
bool PeachesBeyondReserve(const SessionContext& session) {
  return session.counters.peachesLeft > session.settings.peachReserve;
}

}  // namespace

int RequestGetPeachPeachInfo(SessionContext& session) {
  return SendRequestRow(session, kPeachRequests, PeachRequest::PeachInfo);
}
int RequestGetPeachPlayerInfo(SessionContext& session) {
  return SendRequestRow(session, kPeachRequests, PeachRequest::PlayerInfo);
}
int RequestGetPeachGetPeach(SessionContext& session) {
  return SendRequestRow(session, kPeachRequests, PeachRequest::GetPeach);
}

void RunPeachPicking(SessionContext& session) {
  // A cooldown below 0 is never counted down: no pick for the session.
  if (!session.settings.autoPeach || !PeachesBeyondReserve(session) || session.countdowns[peachCooldown] != 0) {
    return;
  }
  // Each request waits for its reply. After every wait the watch tells whether this session ended,
  // and nothing more is sent to it once it has.
  const SessionWatch watch;
  RequestGetPeachPeachInfo(session);
  if (watch.Ended()) return;
  RequestGetPeachPlayerInfo(session);
  // Checked again because the peach_info reply may have lowered peachesLeft.
  if (watch.Ended() || !PeachesBeyondReserve(session)) return;
  RequestPlayerGetPlayerWarCdTime(session, kPeachCooldownKind);
  // The cooldown reply may have set a nonzero cooldown, so the pick is dropped.
  if (watch.Ended() || session.countdowns[peachCooldown] != 0) return;
  // The formation goes up before the pick because a pick is a fight.
  SwitchFormation(session, kPeachFormationPlan);
  if (watch.Ended()) return;
  RequestGetPeachGetPeach(session);
}

void OnGetPeachGetPeach(SessionContext& session, const Json& body) {
  // Positions 0 and 1 must read as numbers, the status and the experience.
  if (body.Size() < kGetPeachValues || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "GetPeach.SUCCESS")) {
    const Json experience = body.At(1);
    // A lost fight picks nothing and earns nothing.
    if (ReplyNumberAtMost(experience, 0)) {
      AppendLog(session, "[仙桃]摘取失败，未战胜");
    } else {
      AppendLog(session, "[仙桃]摘取成功，经验+" + StatusNumberText(experience));
    }
    return;
  }
  // Statuses other than success fall to the refusal table, or to the generic failure prefix when
  // unlisted.
  LogStatusOutcome(session, kPickRefusals, status, "[仙桃]摘取失败", false);
}

void OnGetPeachPeachInfo(SessionContext& session, const Json& body) {
  if (body.Size() < kPeachInfoValues || !PositionsReadAsNumbers(body, {1})) return;
  session.counters.peachesLeft = body.At(1).AsInt32();
}

// The player_info reply is read and dropped.
void OnGetPeachPlayerInfo(SessionContext&, const Json&) {}

void DispatchGetPeachReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kGetPeachActions, session, actionName, body);
}

void RegisterPeachPicking() {
  RegisterRoutine("RunPeachPicking", RunPeachPicking);
  RegisterReplyDispatcher("Mod_GetPeach_Base", DispatchGetPeachReply);
}

}  // namespace yz
