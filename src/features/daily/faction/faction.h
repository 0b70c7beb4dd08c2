#pragma once
// The faction's daily activities: offering incense to the faction's god
// (祭神), joining the seven-star seal (七星封魔) and the feast (吃仙宴), with
// the faction module's replies.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routines.
void RunFactionIncense(SessionContext& session);
void RunSevenStarSeal(SessionContext& session);

// The incense a player of this VIP level may offer: the chosen kind from
// level 2, kind 2 from level 1, kind 1 otherwise.
int32_t IncenseKind(int32_t vipLevel, int32_t chosenKind);

// Each waits up to 3 s; 1 once sent, 0 when nothing went out.
int RequestFactionIncense(SessionContext& session, int32_t kind);
int RequestFactionIsCanJoinActivity(SessionContext& session);
int RequestFactionSealSatanMemberList(SessionContext& session);
int RequestFactionJoinSealSatan(SessionContext& session);

// Reply dispatcher of Mod_Faction_Base and its handlers.
void DispatchFactionReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnFactionCallEatInfo(SessionContext& session, const Json& body);
void OnFactionIncense(SessionContext& session, const Json& body);
void OnFactionIsCanJoinActivity(SessionContext& session, const Json& body);
void OnFactionJoinEat(SessionContext& session, const Json& body);
void OnFactionJoinSealSatan(SessionContext& session, const Json& body);
void OnFactionMyFactionInfo(SessionContext& session, const Json& body);
void OnFactionMemberList(SessionContext& session, const Json& body);
void OnFactionSealSatanInfo(SessionContext& session, const Json& body);
void OnFactionSealSatanJoinNotify(SessionContext& session, const Json& body);
void OnFactionSealSatanMemberList(SessionContext& session, const Json& body);

// Registers the two routines and the dispatcher.
void RegisterFaction();

}  // namespace yz
