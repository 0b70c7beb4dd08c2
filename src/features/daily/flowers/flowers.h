#pragma once
// Giving flowers, one of the daily chores: to the player the user named,
// made a friend first when needed, or else to the top of the server's
// flower ranking. Also the friend list and the ranking that it works from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunSendFlowers(SessionContext& session);

// The friend group the routine asks for.
inline constexpr int32_t kFlowerFriendGroup = 12;

// Each waits up to 3 s; 1 once sent (also when the wait ran out), 0 when
// nothing went out.
int RequestSendFlowerSendFlowerRanking(SessionContext& session);
int RequestSendFlowerSendPlayerFlower(SessionContext& session, int32_t playerId, int32_t amount);
int RequestFriendGetFriendList(SessionContext& session, int32_t group = kFlowerFriendGroup);
int RequestFriendAddFriend(SessionContext& session, std::string_view name);

// Reply dispatchers of Mod_SendFlower_Base and Mod_Friend_Base and their
// handlers.
void DispatchSendFlowerReply(SessionContext& session, const std::string& actionName, const Json& body);
void DispatchFriendReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnSendFlowerSendPlayerFlower(SessionContext& session, const Json& body);
void OnSendFlowerSendFlowerRanking(SessionContext& session, const Json& body);
void OnFriendAddFriend(SessionContext& session, const Json& body);
void OnFriendGetFriendList(SessionContext& session, const Json& body);
void OnFriendGetUnreceiveFriendList(SessionContext& session, const Json& body);
void OnFriendReceiveMessageFromFriend(SessionContext& session, const Json& body);
void OnFriendSendMessageToFriend(SessionContext& session, const Json& body);

// Registers the routine and the two dispatchers.
void RegisterFlowers();

}  // namespace yz
