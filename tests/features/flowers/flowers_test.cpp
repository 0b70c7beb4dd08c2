// Flowers and friends: the lists the routine works from, the outcomes, and
// whom the routine gives flowers to.

#include <string>
#include <vector>

#include "features/services_support/services_fixture.h"

namespace yz::test {
namespace {

using FlowerReplies = ServiceReplyTest;

// Each friend entry is an array read by position: the friend id comes first, entryValue1 second
// and the name third, and the fifth value decides online. Entry 12 has only four values, so it
// gets a blank record instead of being skipped. Entry 13's fifth value is the ONLINE status text
// with a 9 appended, which makes a different number, so that friend counts as offline.
TEST_F(FlowerReplies, FriendEntriesOfFiveValuesAreRead) {
  // Status gives the named constant as text so it can be spliced into the JSON body, which keeps
  // the test tied to the status table rather than to a fixed number.
  const std::string online = Status("Friend.ONLINE");
  OnFriendGetFriendList(session, Json::Parse(R"([[[11,1,"阿强",0,)" + online + R"(],[12,1,"短",0],)" +
                                             R"([13,2,4567,0,)" + online + "9]]]"));
  // Three entries in, three records out: the short entry still takes its slot in the list.
  ASSERT_EQ(session.friends.size(), 3u);
  EXPECT_EQ(session.friends[0].friendId, 11);
  EXPECT_EQ(session.friends[0].friendName, "阿强");
  EXPECT_TRUE(session.friends[0].online);
  EXPECT_EQ(session.friends[1].friendId, 0);  // four values: left blank
  EXPECT_EQ(session.friends[1].friendName, "");
  // The number 4567 in the name position is kept as its decimal text instead of failing the entry.
  EXPECT_EQ(session.friends[2].friendName, "4567");
  EXPECT_EQ(session.friends[2].entryValue1, 2);
  EXPECT_FALSE(session.friends[2].online);

  // A list where a number belongs: the whole reply is dropped.
  OnFriendGetFriendList(session, Json::Parse(R"([[[21,1,"甲",0,1],[22,[1],"乙",0,1]]])"));
  // Entry 22 has a list where entryValue1 belongs, so the whole second reply is rejected and the
  // three records from the first reply stay, neither cleared nor partly overwritten.
  EXPECT_EQ(session.friends.size(), 3u);
}

// Send-flower statuses with a known name get their own line, while any other status gets the
// generic failure line with the raw number appended. Add-friend treats 0 as success.
TEST_F(FlowerReplies, OutcomesAreLogged) {
  for (const char* status : {"SendFlower.SUCCESS", "SendFlower.NOT_ENOUGH_COIN", "SendFlower.SEND_SELF"}) {
    OnSendFlowerSendPlayerFlower(session, Json::Parse("[" + Status(status) + "]"));
  }
  OnSendFlowerSendPlayerFlower(session, Json::Parse("[9]"));
  OnFriendAddFriend(session, Json::Parse("[0]"));
  // A nonzero add-friend status such as 3 logs the plain failure line, without the number that the
  // send-flower failure carries.
  OnFriendAddFriend(session, Json::Parse("[3]"));
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"[送花]送花成功", "[送花]送花失败，铜钱不足", "[送花]送花失败，不能送自己",
                                      "[送花]送花失败9", "[好友]添加好友成功", "[好友]添加好友失败"}));
}

// Every test here starts with the routine switched on, 2 flowers per send and 3 flowers left. The
// fake server answers each send with SUCCESS and each add-friend with 0.
class FlowerRoutine : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    SessionContext& session = Session();
    session.settings.autoSendFlowers = true;
    session.settings.flowerAmount = 2;
    // flowersLeft has to be above zero or the routine sends nothing, as the last test shows.
    session.counters.flowersLeft = 3;
    server->On("send_player_flower")
        .Reply("Mod_SendFlower_Base", "send_player_flower", "[" + Status("SendFlower.SUCCESS") + "]");
    server->On("add_friend").Reply("Mod_Friend_Base", "add_friend", "[0]");
  }

  // With once set, the reply answers only the next friend-list request. A later call without once
  // then serves the requests that follow, so the second list fetched can differ from the first.
  void Friends(const std::string& entries, bool once = false) {
    (once ? server->Once("get_friend_list") : server->On("get_friend_list"))
        .Reply("Mod_Friend_Base", "get_friend_list", "[[" + entries + "]]");
  }
};

// Names must match exactly, so the friend named with an extra letter is passed over. Of the two
// exact matches, id 11 is chosen, and the send carries that id and flowerAmount 2. The friend-list
// request always goes out with the value 12.
TEST_F(FlowerRoutine, AFriendOfThatNameGetsTheFlowers) {
  Session().settings.flowerTarget = "阿强";
  Friends(R"([10,0,"阿强a",0,1],[11,0,"阿强",0,1],[12,0,"阿强",0,1])");
  RunSendFlowers(Session());
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"get_friend_list [12]", "send_player_flower [11,2]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[送花]送花成功"}));
}

// The comparison is case-sensitive, so "bob" does not match "Bob". The routine sends add_friend
// with the name, fetches the list again from the later reply, and sends the flowers to the new id
// 14.
TEST_F(FlowerRoutine, AStrangerIsMadeAFriendFirst) {
  Session().settings.flowerTarget = "Bob";
  Friends(R"([10,0,"bob",0,1])", true);
  Friends(R"([10,0,"bob",0,1],[14,0,"Bob",0,1])");
  RunSendFlowers(Session());
  EXPECT_EQ(Sent(4), (std::vector<std::string>{"get_friend_list [12]", R"(add_friend ["Bob"])", "get_friend_list [12]",
                                               "send_player_flower [14,2]"}));
}

// Add-friend answers 1 here, yet the routine still fetches the list again. Finding no match, it
// sends no flowers, and the only log line is the add-friend failure.
TEST_F(FlowerRoutine, AStrangerWhoCannotBeAddedGetsNothing) {
  server->On("add_friend").Reply("Mod_Friend_Base", "add_friend", "[1]");
  Session().settings.flowerTarget = "O'Neil";
  Friends(R"([10,0,"bob",0,1])");
  RunSendFlowers(Session());
  EXPECT_EQ(Sent(3),
            (std::vector<std::string>{"get_friend_list [12]", R"(add_friend ["O'Neil"])", "get_friend_list [12]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[好友]添加好友失败"}));
}

// With no target name the routine asks for the ranking and sends to the first entry with a
// positive id. Ids 0 and -3 are skipped, so 57 gets the flowers. An empty or unanswered ranking
// sends nothing.
TEST_F(FlowerRoutine, WithoutANameTheTopOfTheRankingGetsThem) {
  struct Case {
    const char* name;
    const char* ranking;  // nullptr: no answer
    std::vector<std::string> sent;
  } cases[] = {
      {"the first ranked player", R"([[55,"榜首"],[56,"次席"]])", {"send_player_flower [55,2]"}},
      {"entries without a player are passed over", R"([[0,""],[-3,"x"],[57,"丙"]])", {"send_player_flower [57,2]"}},
      {"an empty ranking", "[]", {}},
      {"an unanswered ranking on a fresh session", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionContext& session = Session();
    // The ranking is reset to one blank entry before each case, as on a fresh session, so a case
    // cannot reuse what an earlier case stored.
    session.runState.flowerRanking.assign(1, FlowerRankEntry{});
    if (c.ranking) {
      server->On("send_flower_ranking")
          .Reply("Mod_SendFlower_Base", "send_flower_ranking", std::string("[") + c.ranking + "]");
    } else {
      server->On("send_flower_ranking").After(1);
    }
    RunSendFlowers(session);
    // Every case begins with the ranking request, which has empty values, followed by whatever
    // sends that case expects.
    std::vector<std::string> expected = {"send_flower_ranking []"};
    expected.insert(expected.end(), c.sent.begin(), c.sent.end());
    EXPECT_EQ(Sent(expected.size()), expected);
  }
}

// The new login arrives with the add_friend reply, so the routine stops there and never fetches
// the list a second time.
TEST_F(FlowerRoutine, ANewLoginWhileAFriendIsAddedEndsTheRoutine) {
  Session().settings.flowerTarget = "Bob";
  Friends(R"([10,0,"bob",0,1])");
  NewLoginOnReply("Mod_Friend_Base", "add_friend");
  RunSendFlowers(Session());
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"get_friend_list [12]", R"(add_friend ["Bob"])"}));
}

// The first run has no flowers left. The second run has one flower left but the setting off.
// Neither run sends a single request.
TEST_F(FlowerRoutine, NoFlowersLeftOrTheSettingOffSendNothing) {
  Session().counters.flowersLeft = 0;
  RunSendFlowers(Session());
  Session().counters.flowersLeft = 1;
  Session().settings.autoSendFlowers = false;
  RunSendFlowers(Session());
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace yz::test
