#include "features/daily/rewards/rewards.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

enum class RewardRequest { CampSalary, SuperGift, DayStone };
// In the order of RewardRequest.
constexpr RequestRow kRewardRequests[] = {
    {"Mod_Player_Base", "get_player_camp_salary", 3},
    {"Mod_Item_Base", "player_get_super_gift", 3},
    {"Mod_SealSoul_Base", "get_day_stone", 3},
};

}  // namespace

int RequestPlayerGetPlayerCampSalary(SessionContext& session) {
  return SendRequestRow(session, kRewardRequests, RewardRequest::CampSalary);
}

int RequestItemPlayerGetSuperGift(SessionContext& session, int32_t giftId) {
  return SendRequestRow(session, kRewardRequests, RewardRequest::SuperGift, ArgumentText().Number(giftId));
}

int RequestSealSoulGetDayStone(SessionContext& session) {
  return SendRequestRow(session, kRewardRequests, RewardRequest::DayStone, ArgumentText().Number(0));
}

void RunDailyRewards(SessionContext& session) {
  if (!session.settings.autoClaimRewards) return;
  // A flag is lowered once its claim went out or failed, whatever the
  // answer. A login during a claim's wait brings a session whose flags are
  // its own, and those stay as they are.
  const SessionWatch watch;
  SessionFlags& flags = session.flags;
  if (flags.campSalaryPending) {
    RequestPlayerGetPlayerCampSalary(session);
    if (watch.Ended()) return;
    flags.campSalaryPending = 0;
  }
  if (flags.superGiftPending && session.runState.superGiftId > 0) {
    RequestItemPlayerGetSuperGift(session, session.runState.superGiftId);
    if (watch.Ended()) return;
    flags.superGiftPending = 0;
  }
  // Nothing the server sends is known to announce the day stone, so nothing
  // raises this flag yet.
  if (flags.dayStonePending) {
    RequestSealSoulGetDayStone(session);
    if (watch.Ended()) return;
    flags.dayStonePending = 0;
  }
}

void RegisterDailyRewards() {
  RegisterRoutine("RunDailyRewards", RunDailyRewards);
  RegisterReplyDispatcher("Mod_Notify_Base", DispatchNotifyReply);
}

}  // namespace yz
