#pragma once
// Fate hunting (猎命): one hunt a pass at the highest lit fate NPC while
// hunts are left, then every temporary fate of fate id 9 or less is sold.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Temporary fates up to this fate id are sold.
inline constexpr int32_t kHighestFateIdSold = 9;

// The first fate NPC, always there to hunt at.
inline constexpr int32_t kFirstFateNpc = 1;

// The scheduler's routine.
void RunFateHunting(SessionContext& session);

// Each waits up to 3 s (the sale 1 s); 1 once sent (also when the wait ran
// out), 0 when nothing went out.
int RequestFateGetFateNpc(SessionContext& session);
int RequestFateAppointFateNpc(SessionContext& session, int32_t npcId);
int RequestFateGetTempFate(SessionContext& session);
int RequestFateSaleTempFate(SessionContext& session, int32_t tempId);

// The label of a fate quality in the log: "[黄色]" for 5, "-" for a quality
// outside 1 to 8.
std::string_view GetFateQualityLabel(int32_t quality);

// Reply dispatcher of Mod_Fate_Base and its handlers.
void DispatchFateReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnFateAppointFateNpc(SessionContext& session, const Json& body);
void OnFateGetBagList(SessionContext& session, const Json& body);
void OnFateGetDarkFate(SessionContext& session, const Json& body);
void OnFateGetFateNpc(SessionContext& session, const Json& body);
void OnFateGetScrapAmount(SessionContext& session, const Json& body);
void OnFateGetTempFate(SessionContext& session, const Json& body);
void OnFatePickupFate(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterFateHunting();

}  // namespace yz
