// Replies of the flower and friend modules: the ranking, the friend list,
// and the outcomes of giving flowers and adding a friend.

#include <string>

#include "features/daily/flowers/flowers.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// Each ranking row gives the player id at position 0 and the nickname at position 1.
constexpr NumberColumn<FlowerRankEntry> kRankNumbers[] = {{0, &FlowerRankEntry::playerId}};
constexpr TextColumn<FlowerRankEntry> kRankTexts[] = {{1, &FlowerRankEntry::nickname}};

// A friend entry: id, a number, the name, a number, the online state. The
// handler reads these five; an entry that has fewer stays blank.
constexpr std::size_t kFriendValues = 5;
constexpr std::size_t kFriendNameValue = 2;
constexpr std::size_t kFriendOnlineValue = 4;
// Only the id and the second number go through the column table. The name and the online state are
// filled entry by entry in the handler's loop.
constexpr NumberColumn<FriendRecord> kFriendNumbers[] = {
    {0, &FriendRecord::friendId},
    {1, &FriendRecord::entryValue1},
};

// A status outside this table is logged as a plain failure followed by its number.
constexpr StatusText kFlowerOutcomes[] = {
    {"SendFlower.SUCCESS", "[送花]送花成功"},
    {"SendFlower.NOT_ENOUGH_INGOT", "[送花]送花失败，元宝不足"},
    {"SendFlower.NOT_ENOUGH_COIN", "[送花]送花失败，铜钱不足"},
    {"SendFlower.SEND_SELF", "[送花]送花失败，不能送自己"},
};

constexpr ActionRow kSendFlowerActions[] = {
    {"send_player_flower", OnSendFlowerSendPlayerFlower},
    {"send_flower_ranking", OnSendFlowerSendFlowerRanking},
};

constexpr ActionRow kFriendActions[] = {
    {"add_friend", OnFriendAddFriend},
    {"get_friend_list", OnFriendGetFriendList},
    {"get_unreceive_friend_list", OnFriendGetUnreceiveFriendList},
    {"receive_message_from_friend", OnFriendReceiveMessageFromFriend},
    {"send_message_to_friend", OnFriendSendMessageToFriend},
};

}  // namespace

// The ranking is replaced only when the whole list reads. A failed read keeps the previous ranking
// in place.
void OnSendFlowerSendFlowerRanking(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  std::optional<std::vector<FlowerRankEntry>> ranking =
      ReadRecords<FlowerRankEntry>(body.At(0), {kRankNumbers, kRankTexts});
  if (ranking) session.runState.flowerRanking = std::move(*ranking);
}

void OnSendFlowerSendPlayerFlower(SessionContext& session, const Json& body) {
  // A reply whose first value is not a number is dropped without a log line.
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  const Json status = body.At(0);
  if (const std::optional<std::string_view> text = TextForStatus(kFlowerOutcomes, status)) {
    AppendLog(session, *text);
  } else {
    AppendLog(session, "[送花]送花失败" + StatusNumberText(status));
  }
}

// The loop pairs record i with list entry i to fill in the name and the online state.
void OnFriendGetFriendList(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  const Json list = body.At(0);
  std::optional<std::vector<FriendRecord>> friends =
      ReadRecords<FriendRecord>(list, {kFriendNumbers, {}}, kFriendValues);
  if (!friends) return;
  for (std::size_t i = 0; i < friends->size(); ++i) {
    const Json entry = list.At(i);
    // Entries shorter than five values are skipped, so their name and online state stay as
    // ReadRecords left them.
    if (entry.Size() < kFriendValues) continue;
    const Json name = entry.At(kFriendNameValue);
    const Json online = entry.At(kFriendOnlineValue);
    // One entry with an unreadable name or online value drops the whole reply, and session.friends
    // keeps its old list.
    if (!ReadsAsName(name) || !ReadsAsNumber(online)) return;
    (*friends)[i].friendName = NameText(name);
    (*friends)[i].online = StatusIs(online, "Friend.ONLINE");
  }
  // The friend list is replaced as a whole, only after every full entry passed.
  session.friends = std::move(*friends);
}

void OnFriendAddFriend(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  // A status of 0 counts as success; any other number logs the failure text.
  AppendLog(session, ReplyNumberIs(body.At(0), 0) ? "[好友]添加好友成功" : "[好友]添加好友失败");
}

// These three replies are read and dropped.
void OnFriendGetUnreceiveFriendList(SessionContext&, const Json&) {}
void OnFriendReceiveMessageFromFriend(SessionContext&, const Json&) {}
void OnFriendSendMessageToFriend(SessionContext&, const Json&) {}

void DispatchSendFlowerReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kSendFlowerActions, session, actionName, body);
}

void DispatchFriendReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kFriendActions, session, actionName, body);
}

}  // namespace yz
