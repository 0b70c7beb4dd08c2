/*
 * Sends the day's flowers either to the first player of the flower ranking, when no target name is
 * set, or to the friend of that name. If the target is not in the friend list, it is added as a
 * friend first and the list is read again. The routine reads what the reply handlers leave in the
 * session, flowerRanking and friends, after each request, and stops as soon as the SessionWatch
 * ends. Registration ties the routine to the scheduler and the two modules' replies to their
 * dispatchers.
 */
#include "features/daily/flowers/flowers.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

// Indexes into kFlowerRequests, so the rows must keep this order.
enum class FlowerRequest { Ranking, SendFlower, FriendList, AddFriend };
// In the order of FlowerRequest.
constexpr RequestRow kFlowerRequests[] = {
    {"Mod_SendFlower_Base", "send_flower_ranking", 3},
    {"Mod_SendFlower_Base", "send_player_flower", 3},
    {"Mod_Friend_Base", "get_friend_list", 3},
    {"Mod_Friend_Base", "add_friend", 3},
};

// The id of the first friend of exactly that name.
std::optional<int32_t> FriendNamed(const SessionContext& session, const std::string& name) {
  // Names are compared exactly; among friends with the same name, the first listed wins.
  for (const FriendRecord& friendRecord : session.friends) {
    if (friendRecord.friendName == name) return friendRecord.friendId;
  }
  return std::nullopt;
}

// The first ranked player; entries without a player (the blank one a
// session starts with, or what an odd reply leaves) are passed over.
std::optional<int32_t> TopOfRanking(const SessionContext& session) {
  // A playerId of 0 or less marks an entry with no player.
  for (const FlowerRankEntry& entry : session.runState.flowerRanking) {
    if (entry.playerId > 0) return entry.playerId;
  }
  return std::nullopt;
}

}  // namespace

int RequestSendFlowerSendFlowerRanking(SessionContext& session) {
  return SendRequestRow(session, kFlowerRequests, FlowerRequest::Ranking);
}

int RequestSendFlowerSendPlayerFlower(SessionContext& session, int32_t playerId, int32_t amount) {
  return SendRequestRow(session, kFlowerRequests, FlowerRequest::SendFlower,
                        ArgumentText().Number(playerId).Number(amount));
}

int RequestFriendGetFriendList(SessionContext& session, int32_t group) {
  return SendRequestRow(session, kFlowerRequests, FlowerRequest::FriendList, ArgumentText().Number(group));
}

int RequestFriendAddFriend(SessionContext& session, std::string_view name) {
  return SendRequestRow(session, kFlowerRequests, FlowerRequest::AddFriend, ArgumentText().Text(name));
}

// The routine does nothing unless flowers are enabled and some are left for the day; flowersLeft
// is not changed here.
void RunSendFlowers(SessionContext& session) {
  if (!session.settings.autoSendFlowers || session.counters.flowersLeft <= 0) return;
  // Taken now: the settings may change during the waits.
  const int32_t amount = session.settings.flowerAmount;
  const std::string target = session.settings.flowerTarget;
  const SessionWatch watch;

  // An empty target means the ranking chooses the receiver; if no ranked player is found, nothing
  // is sent.
  if (target.empty()) {
    RequestSendFlowerSendFlowerRanking(session);
    if (watch.Ended()) return;
    if (const std::optional<int32_t> top = TopOfRanking(session)) {
      RequestSendFlowerSendPlayerFlower(session, *top, amount);
    }
    return;
  }
  RequestFriendGetFriendList(session);
  if (watch.Ended()) return;
  std::optional<int32_t> receiver = FriendNamed(session, target);
  // If the friend is still missing after the add and the second list, for example because the add
  // has not taken effect, no flower is sent.
  if (!receiver) {
    RequestFriendAddFriend(session, target);
    if (watch.Ended()) return;
    RequestFriendGetFriendList(session);
    if (watch.Ended()) return;
    receiver = FriendNamed(session, target);
  }
  if (receiver) RequestSendFlowerSendPlayerFlower(session, *receiver, amount);
}

// Both modules' replies are registered, since the routine depends on the friend list as well as on
// the flower replies.
void RegisterFlowers() {
  RegisterRoutine("RunSendFlowers", RunSendFlowers);
  RegisterReplyDispatcher("Mod_SendFlower_Base", DispatchSendFlowerReply);
  RegisterReplyDispatcher("Mod_Friend_Base", DispatchFriendReply);
}

}  // namespace yz
