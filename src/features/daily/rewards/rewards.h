#pragma once
// Rewards that come without a fight: the camp salary, the arena's super gift
// and the day stone. Replies and notices raise a pending flag for each; the
// daily routine claims what is pending and lowers the flag.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine: claims the pending salary, gift and day stone
// while autoClaimRewards is on.
void RunDailyRewards(SessionContext& session);

// The super-gift notice: records the gift, logs the notice's message and, as
// the setting allows, claims the gift at once.
void OnNotifyUpdatePlayerSuperGift(SessionContext& session, const Json& body);

// Reply dispatcher of Mod_Notify_Base: the module's one table of actions.
void DispatchNotifyReply(SessionContext& session, const std::string& actionName, const Json& body);

// Each waits up to 3 s; 1 once sent, 0 when nothing went out.
int RequestPlayerGetPlayerCampSalary(SessionContext& session);
int RequestItemPlayerGetSuperGift(SessionContext& session, int32_t giftId);
int RequestSealSoulGetDayStone(SessionContext& session);

// Registers the routine and the notify module's dispatcher.
void RegisterDailyRewards();

}  // namespace yz
