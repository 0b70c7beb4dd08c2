// Fate hunting: the NPC choice, hunt results, the temporary bag and the
// pass's hunt and sales.

#include <string>
#include <vector>

#include "features/daily/daily_fixture.h"
#include "platform/pump.h"

namespace yz::test {
namespace {

constexpr const char* kModule = "Mod_Fate_Base";
// An entry is fate id to [name, value, quality]; the qualities are 5, 8 and 0.
constexpr const char* kFates = R"({"9": ["天罡", 0, 5], "10": ["地煞", 0, 8], "12": ["无名", 0, 0]})";

class FateReplies : public ServiceReplyTest {
 protected:
  void SetUp() override {
    ServiceReplyTest::SetUp();
    SetGameTable("Fates", kFates);
  }
  // The temporary records' ids in bag order.
  std::vector<int32_t> TempIds() const { return Column(session.runState.fateHunt.tempFates, &TempFateRecord::tempId); }
};

// Among entries whose second value is 1, the highest id is chosen. With none lit or an empty list
// the choice is 1. The reply's second value, 17, becomes the flame total either way.
TEST_F(FateReplies, TheHighestLitNpcIsChosen) {
  struct Case {
    const char* npcs;
    int32_t chosen;
  } cases[] = {
      {"[[1,1],[3,1],[2,1],[5,0]]", 3},
      {"[[4,0],[5,0]]", 1},
      {"[]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npcs);
    session.runState.fateHunt.fateNpcId = 0;
    DispatchFateReply(session, "get_fate_npc", Json::Parse(std::string("[0,17,") + c.npcs + "]"));
    EXPECT_EQ(session.runState.fateHunt.fateNpcId, c.chosen);
    EXPECT_EQ(session.runState.fateHunt.fateFlameTotal, 17);
  }
  // Two values, or an entry that is no pair of numbers: nothing changes.
  DispatchFateReply(session, "get_fate_npc", Json::Parse("[0,5]"));
  DispatchFateReply(session, "get_fate_npc", Json::Parse(R"([0,5,[[9,1],["x",1]]])"));
  // The choice and total keep what the last well-formed reply set, and nothing is logged.
  EXPECT_EQ(session.runState.fateHunt.fateNpcId, 1);
  EXPECT_EQ(session.runState.fateHunt.fateFlameTotal, 17);
  EXPECT_TRUE(LogLines().empty());
}

// A hunt body is status, fate, next NPC, temporary id, flames. "9,0,301,6" gives fate 9 as record
// 301, NPC 1 for the 0, and a total of 6.
TEST_F(FateReplies, HuntResultsFillTheBagAndCountTheHunts) {
  FateHuntState& hunt = session.runState.fateHunt;
  session.counters.fateHuntsLeft = 3;
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.SUCCESS", "9,0,301,6")));
  EXPECT_EQ(hunt.fateNpcId, 1);  // next NPC 0 stands for the first
  EXPECT_EQ(hunt.fateFlameTotal, 6);
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.SUCCESS", "12,4,302,7")));
  EXPECT_EQ(hunt.fateNpcId, 4);
  // Fate 0 is a flame. It adds no record, keeps the total at 7 and logs that count. Three
  // successes take the hunts from 3 to 0.
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.SUCCESS", "0,2,0,99")));
  EXPECT_EQ(hunt.fateFlameTotal, 7);  // a flame keeps what the last fate reported
  EXPECT_EQ(session.runState.lastActionOk, 1);
  EXPECT_EQ(session.counters.fateHuntsLeft, 0);
  // Fates 8 and 13 are not in the table, so each logs "-" but is still added to the bag.
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.SUCCESS", "8,0,303")));
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.SUCCESS", "13,0,304,0")));

  session.counters.fateHuntsLeft = 3;
  // A full bag clears lastActionOk and leaves the hunts at 3. A coin shortage sets them to 0, and
  // status 77 is logged raw.
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.FULL_TEMP_BAG", "0,0,0,0")));
  EXPECT_EQ(session.runState.lastActionOk, 0);
  EXPECT_EQ(session.counters.fateHuntsLeft, 3);
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse("[77,0,0,0,0]"));
  DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.NOT_ENOUGH_COIN", "0,0,0,0")));
  EXPECT_EQ(session.counters.fateHuntsLeft, 0);

  // The leading 0 is the blank record the session starts with.
  EXPECT_EQ(TempIds(), (std::vector<int32_t>{0, 301, 302, 303, 304}));
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"[猎命]获得:天罡[黄色]", "[猎命]获得:无名-", "[猎命]获得:【火焰】共7个",
                                      "[猎命]获得:-", "[猎命]获得:-", "[猎命]猎命失败，背包满了", "[猎命]猎命失败77",
                                      "[猎命]猎命失败，铜币不足"}));
}

TEST_F(FateReplies, TheTemporaryBagAndTheOtherReplies) {
  // Each entry pairs a temporary id with a fate id, whose table name and quality are copied. A
  // one-value entry gets an empty name and quality 0.
  DispatchFateReply(session, "get_temp_fate", Json::Parse("[[[301,9],[302,10],[303]]]"));
  const std::vector<TempFateRecord>& fates = session.runState.fateHunt.tempFates;
  EXPECT_EQ(TempIds(), (std::vector<int32_t>{301, 302, 303}));
  EXPECT_EQ(Column(fates, &TempFateRecord::name), (std::vector<std::string>{"天罡", "地煞", ""}));
  EXPECT_EQ(Column(fates, &TempFateRecord::quality), (std::vector<int32_t>{5, 8, 0}));
  // A fate id written as text rejects the whole reply, and the bag keeps its three records.
  DispatchFateReply(session, "get_temp_fate", Json::Parse(R"([[[305,"9"]]])"));
  EXPECT_EQ(TempIds(), (std::vector<int32_t>{301, 302, 303}));
  DispatchFateReply(session, "get_temp_fate", Json::Parse("[[]]"));
  EXPECT_TRUE(fates.empty());

  // A dark-fate success with fate 10 adds record 306 and logs quality 8's label, while fate 0 logs
  // an unknown flame. The total ends at 6, the last reply's value, although that reply's status is
  // unknown.
  DispatchFateReply(session, "get_dark_fate", Json::Parse(WithStatus("Fate.SUCCESS", "10,306,3")));
  DispatchFateReply(session, "get_dark_fate", Json::Parse(WithStatus("Fate.SUCCESS", "0,0,4")));
  DispatchFateReply(session, "get_dark_fate", Json::Parse(WithStatus("Fate.FAILED", "0,0,5")));
  DispatchFateReply(session, "get_dark_fate", Json::Parse("[66,0,0,6]"));
  EXPECT_EQ(session.runState.fateHunt.fateFlameTotal, 6);
  EXPECT_EQ(TempIds(), (std::vector<int32_t>{306}));
  // A pickup success logs the number of entries in its list, here 2. A sale reply logs nothing.
  DispatchFateReply(session, "pickup_fate", Json::Parse(WithStatus("Fate.SUCCESS", "[[1],[2]]")));
  DispatchFateReply(session, "pickup_fate", Json::Parse(WithStatus("Fate.BAG_FULL", "[]")));
  DispatchFateReply(session, "pickup_fate", Json::Parse("[55,[]]"));
  DispatchFateReply(session, "sale_temp_fate", Json::Parse("[0]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[猎命]获得:地煞{天命}", "[猎命]获得:未知火焰命格",
                                                  "[猎命]点亮列命兽失败", "[猎命]列命兽失败66", "[猎命]拾取成功,2件",
                                                  "[猎命]拾取失败,命格背包空间不足", "[猎命]拾取失败55"}));
}

TEST_F(FateReplies, AQualityWrittenAsTextIsItsNumber) {
  // The text "5" reads as quality 5. "无" and [5] give no quality and log "-".
  SetGameTable("Fates", R"({"9": ["天罡", 0, "5"], "10": ["地煞", 0, "无"], "11": ["玄武", 0, [5]]})");
  for (const char* fate : {"9,2,401,3", "10,2,402,3", "11,2,403,3"}) {
    DispatchFateReply(session, "appoint_fate_npc", Json::Parse(WithStatus("Fate.SUCCESS", fate)));
  }
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[猎命]获得:天罡[黄色]", "[猎命]获得:地煞-", "[猎命]获得:玄武-"}));
}

TEST_F(FateReplies, QualityLabels) {
  const std::vector<std::string> labels = {"-",      "[厄运]", "[绿色]", "[蓝色]", "[紫色]",
                                           "[黄色]", "{普通}", "{碎片}", "{天命}", "-"};
  // Qualities 0 to 9 map to the listed labels, with 0 and 9 giving "-"; -1 also gives "-".
  for (int32_t quality = 0; quality < static_cast<int32_t>(labels.size()); ++quality) {
    EXPECT_EQ(GetFateQualityLabel(quality), labels[static_cast<std::size_t>(quality)]) << quality;
  }
  EXPECT_EQ(GetFateQualityLabel(-1), "-");
}

// The fixture has two hunts left and lights NPCs 1 and 2. The hunt yields fate 9 as 401, and the
// bag lists 401 (fate 9, quality 5), 402 (fate 10, quality 8) and 403 (fate 1, not in the table).
class FateHunting : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    SetGameTable("Fates", kFates);
    Session().settings.autoFreeFateHunt = true;
    Session().counters.fateHuntsLeft = 2;
    server->On("get_fate_npc").Reply(kModule, "get_fate_npc", "[0,3,[[1,1],[2,1]]]");
    server->On("appoint_fate_npc").Reply(kModule, "appoint_fate_npc", WithStatus("Fate.SUCCESS", "9,2,401,3"));
    server->On("get_temp_fate").Reply(kModule, "get_temp_fate", "[[[401,9],[402,10],[403,1]]]");
  }
};

// One hunt per pass, then 401 and 403 are sold in separate requests while 402 is kept. The second
// pass repeats this, and the third, with no hunts left, sends nothing.
TEST_F(FateHunting, EachPassHuntsOnceAndSellsTheLowFates) {
  RunFateHunting(Session());
  EXPECT_EQ(Sent(5), (std::vector<std::string>{"get_fate_npc []", "appoint_fate_npc [2]", "get_temp_fate []",
                                               "sale_temp_fate [[[401]]]", "sale_temp_fate [[[403]]]"}));
  RunFateHunting(Session());
  EXPECT_EQ(ActionsOf(Sent(5)).size(), 5u);
  // Two hunts made: the day's count is spent.
  EXPECT_EQ(Session().counters.fateHuntsLeft, 0);
  RunFateHunting(Session());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FateHunting, TheSaleGoesOutAsOneListOfOneRecord) {
  RequestFateSaleTempFate(Session(), 5);
  // The request is pumped for until the server has read it, with 2000 and 10 as the wait's limits.
  ASSERT_TRUE(WaitPumpingUntil([&] { return !server->requests().empty(); }, 2000, 10));
  const std::string& bytes = server->requests().front().bytes;
  // Module 180, action 17, one record in the list, the id as four bytes.
  EXPECT_EQ(bytes, std::string("\xB4\x11\x00\x01\x00\x00\x00\x05", 8));
}

// A two-value NPC list leaves the NPC at 1. The bag reply "[0]" is no list, so only the blank
// record 0 remains and no sale goes out.
TEST_F(FateHunting, AnUnansweredNpcListHuntsAtTheFirstAndTheBlankRecordIsNotSold) {
  server->On("get_fate_npc").Reply(kModule, "get_fate_npc", "[0,3]");
  server->On("appoint_fate_npc").Reply(kModule, "appoint_fate_npc", WithStatus("Fate.SUCCESS", "0,0,0,3"));
  server->On("get_temp_fate").Reply(kModule, "get_temp_fate", "[0]");
  RunFateHunting(Session());
  // The bag still holds the blank record a session starts with.
  EXPECT_EQ(Sent(3), (std::vector<std::string>{"get_fate_npc []", "appoint_fate_npc [1]", "get_temp_fate []"}));
}

TEST_F(FateHunting, ABagEmptiedDuringTheSalesEndsThem) {
  // The first sale's wait brings a bag with nothing in it.
  server->On("sale_temp_fate").Reply(kModule, "get_temp_fate", "[[]]");
  RunFateHunting(Session());
  EXPECT_EQ(Sent(4), (std::vector<std::string>{"get_fate_npc []", "appoint_fate_npc [2]", "get_temp_fate []",
                                               "sale_temp_fate [[[401]]]"}));
}

}  // namespace
}  // namespace yz::test
