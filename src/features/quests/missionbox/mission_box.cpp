/*
 * Handles the Mod_MissionBox_Base module's replies and its one request. A get_state reply
 * overwrites the stored box state. A get_award reply logs the award by its status and amount, then
 * for statuses 1 to 5 sends get_state so the stored state follows the award. Registration routes
 * the module's replies to the dispatcher.
 */
#include "features/quests/missionbox/mission_box.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr std::size_t kReplyElements = 2;
constexpr RequestRow kGetStateRequest = {"Mod_MissionBox_Base", "get_state", 3};
// Awards of these statuses change the box state, whatever their constants.
constexpr int64_t kFirstStateAward = 1;
constexpr int64_t kLastStateAward = 5;

constexpr ActionRow kMissionBoxActions[] = {
    {"get_state", OnMissionBoxGetState},
    {"get_award", OnMissionBoxGetAward},
};

constexpr StatusText kAwardKinds[] = {
    {"MissionBox.COIN", "[宝箱]开启扫荡宝箱,铜钱+"},      {"MissionBox.SKILL", "[宝箱]开启扫荡宝箱,阅历+"},
    {"MissionBox.FAME", "[宝箱]开启扫荡宝箱,声望+"},      {"MissionBox.POWER", "[宝箱]开启扫荡宝箱,体力+"},
    {"MissionBox.DIAMOND", "[宝箱]开启扫荡宝箱,金刚石+"},
};

}  // namespace

int RequestMissionBoxGetState(SessionContext& session) { return SendRequestRow(session, kGetStateRequest); }

void DispatchMissionBoxReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kMissionBoxActions, session, actionName, body);
}

void OnMissionBoxGetState(SessionContext& session, const Json& body) {
  if (body.Size() < kReplyElements || !PositionsReadAsNumbers(body, {1})) return;
  // Each reply replaces the previous state in full.
  session.counters.sweepBoxState = body.At(1).AsInt32();
}

void OnMissionBoxGetAward(SessionContext& session, const Json& body) {
  if (body.Size() < kReplyElements || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json status = body.At(0);
  // The status picks the log prefix, and element 1 gives the amount appended to it.
  if (const std::optional<std::string_view> text = TextForStatus(kAwardKinds, status)) {
    AppendLog(session, std::string(*text) + std::to_string(body.At(1).AsInt32()));
  } else {
    AppendLog(session, "[宝箱]领取扫荡宝箱失败！");
  }
  // fromFirst holds when the status is 1 or above 1. For example, status 3 passes both tests and
  // asks for the state, while 0 or 6 does not.
  const bool fromFirst = ReplyNumberIs(status, kFirstStateAward) || !ReplyNumberAtMost(status, kFirstStateAward);
  if (fromFirst && ReplyNumberAtMost(status, kLastStateAward)) {
    RequestMissionBoxGetState(session);
  }
}

void RegisterMissionBox() { RegisterReplyDispatcher("Mod_MissionBox_Base", DispatchMissionBoxReply); }

}  // namespace yz
