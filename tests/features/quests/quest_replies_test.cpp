// The quest module's replies: the two lists, one quest's kill progress, and
// the outcome of accepting and handing in.

#include "quests_fixture.h"

namespace yz::test {
namespace {

// Adds a Quests table of four rows. Quests 11 to 14 have categories 4, 1, 2 and 1.
class QuestReplies : public QuestReplyTest {
 protected:
  void SetUp() override {
    QuestReplyTest::SetUp();
    // The main quest 12 shows QuestRow's argument order: category, required level, name, partner
    // column, mission id.
    SetGameTable("Quests", "{\"11\":" + QuestRow(4, 20, "精英一", 0, 200) + ",\"12\":" +
                               QuestRow(1, 10, "主线一", 1, 100) + ",\"13\":" + QuestRow(2, 12, "支线一", 2, 101) +
                               ",\"14\":" + QuestRow(1, 11, "主线二", 0, 100) + "}");
  }

  // Turns ids into strings so a mismatch prints readable lists.
  std::vector<std::string> Ids(const std::vector<QuestRecord>& list) const {
    std::vector<std::string> ids;
    for (const QuestRecord& quest : list) ids.push_back(std::to_string(quest.questId));
    return ids;
  }
};

// Sorting is ascending and stable. The category-1 quests 12 and 14 keep their reply order,
// followed by 13 (category 2) and 11 (category 4).
TEST_F(QuestReplies, AListJoinsTheServersWordWithTheQuestsTableAndSortsByCategory) {
  Reply(DispatchQuestReply, "list_player_quest", "[[[11,1],[12,2],[13,1],[14,1]]]");
  // Categories 4, 1, 2, 1: the two main quests first, in their reply order.
  EXPECT_EQ(Ids(session.quests), (std::vector<std::string>{"12", "14", "13", "11"}));
  const QuestRecord& main = session.quests.at(0);
  EXPECT_EQ(main.questState, 2);
  EXPECT_EQ(main.questCategory, 1);
  EXPECT_EQ(main.requiredLevel, 10);
  EXPECT_EQ(main.questName, "主线一");
  // Columns 7 and 8 come from the table row as QuestRow writes them.
  EXPECT_EQ(main.questColumn7, 7);
  EXPECT_EQ(main.questColumn8, 8);
  EXPECT_EQ(main.questMissionId, 100);
  // Only a column value of 1 makes a partner quest.
  EXPECT_TRUE(main.partnerQuest);
  EXPECT_FALSE(session.quests.at(1).partnerQuest);
  EXPECT_FALSE(session.quests.at(2).partnerQuest);
  // The list says nothing of goals until a quest's own reply does.
  for (const QuestRecord& quest : session.quests) {
    EXPECT_EQ(quest.goalType, 0);
    EXPECT_TRUE(quest.killProgress.IsEmpty());
  }

  // town_quest_show replaces the whole list with its own entries. Only quest 13 remains, now with
  // goal 7 and its kill progress.
  Reply(DispatchQuestReply, "town_quest_show", "[[[13,1,7,[[9001,1,5]]]]]");
  ASSERT_EQ(session.quests.size(), 1u);
  EXPECT_EQ(session.quests[0].goalType, 7);
  EXPECT_EQ(session.quests[0].killProgress.ToText(), "[[9001,1,5]]");

  Reply(DispatchQuestReply, "list_player_quest", "[[]]");
  EXPECT_TRUE(session.quests.empty());
}

TEST_F(QuestReplies, RepliesNotOfTheirLayoutLeaveTheListsAlone) {
  Reply(DispatchQuestReply, "list_player_quest", "[[[12,1]]]");
  Reply(DispatchQuestReply, "can_receive_quest", "[[[14]]]");
  // Each body is of the wrong shape for all three actions: empty, a text id, or a number where a
  // list belongs. None of them changes either list.
  for (const char* body : {"[]", R"([[["x",1]]])", "[5]", "[[5]]"}) {
    Reply(DispatchQuestReply, "list_player_quest", body);
    Reply(DispatchQuestReply, "town_quest_show", body);
    Reply(DispatchQuestReply, "can_receive_quest", body);
    EXPECT_EQ(Ids(session.quests), (std::vector<std::string>{"12"})) << body;
    EXPECT_EQ(Ids(session.receivableQuests), (std::vector<std::string>{"14"})) << body;
  }
  // A state that is not a number: the current quests' lists are not of it.
  Reply(DispatchQuestReply, "list_player_quest", R"([[[13,"running"]]])");
  Reply(DispatchQuestReply, "town_quest_show", R"([[[13,1,"kill",[]]]])");
  EXPECT_EQ(Ids(session.quests), (std::vector<std::string>{"12"}));
  // An empty list is of the right shape and does empty the receivable list.
  Reply(DispatchQuestReply, "can_receive_quest", "[[]]");
  EXPECT_TRUE(session.receivableQuests.empty());
}

// npc_info_by_questid is [id, state, goal, kills]. State 1 fills the current quest and state 0 the
// offered one. State 2 or an unknown id 99 fills neither. Neither quest's own state is changed.
TEST_F(QuestReplies, NpcInfoFillsTheQuestOfItsList) {
  struct Case {
    const char* body;
    int32_t currentGoal;
    int32_t offeredGoal;
  } cases[] = {
      {"[13,1,7,[[9001,2,5]]]", 7, 0},
      {"[13,0,7,[[9001,2,5]]]", 0, 7},
      {"[13,2,7,[[9001,2,5]]]", 0, 0},
      {"[99,1,7,[[9001,2,5]]]", 0, 0},
  };
  for (const Case& c : cases) {
    // Both lists are rebuilt each case, so a goal set by the previous case cannot carry over.
    Reply(DispatchQuestReply, "list_player_quest", "[[[13,1]]]");
    Reply(DispatchQuestReply, "can_receive_quest", "[[[13]]]");
    Reply(DispatchQuestReply, "npc_info_by_questid", c.body);
    EXPECT_EQ(session.quests.at(0).goalType, c.currentGoal) << c.body;
    EXPECT_EQ(session.quests.at(0).questState, 1) << c.body;
    EXPECT_EQ(session.receivableQuests.at(0).goalType, c.offeredGoal) << c.body;
    EXPECT_EQ(session.receivableQuests.at(0).questState, 0) << c.body;
  }
  // The last case named quest 99, so the freshly rebuilt quest 13 has no kill progress.
  EXPECT_EQ(session.quests.at(0).killProgress.ToText(), "");
  Reply(DispatchQuestReply, "npc_info_by_questid", "[13,1,7,[[9001,2,5]]]");
  EXPECT_EQ(session.quests.at(0).killProgress.ToText(), "[[9001,2,5]]");
}

// accept_quest logs statuses 2, 4 and 5, ignores 9, and never sets lastActionOk. complete_quest
// with seven values sets lastActionOk only on 3, and logs a failure with its status appended. A
// six-value body is ignored.
TEST_F(QuestReplies, AcceptingAndHandingInAreLogged) {
  struct Case {
    const char* action;
    const char* body;
    const char* logged;  // "" for nothing
    int32_t lastActionOk;
  } cases[] = {
      {"accept_quest", "[2]", "[任务]接任务成功", 0},
      {"accept_quest", "[4]", "[任务]接任务失败", 0},
      {"accept_quest", "[5]", "[任务]接任务失败，背包满了", 0},
      {"accept_quest", "[9]", "", 0},
      {"complete_quest", "[3,0,0,0,0,0,0]", "[任务]完成任务", 1},
      {"complete_quest", "[5,0,0,0,0,0,0]", "[任务]完成任务失败5", 0},
      {"complete_quest", "[3,0,0,0,0,0]", "", 0},
  };
  for (const Case& c : cases) {
    ClearLog();
    session.runState.lastActionOk = 0;
    Reply(DispatchQuestReply, c.action, c.body);
    EXPECT_EQ(LogText(), *c.logged ? Logged({c.logged}) : "") << c.action << " " << c.body;
    EXPECT_EQ(session.runState.lastActionOk, c.lastActionOk) << c.action << " " << c.body;
  }
}

TEST(QuestSort, StableByCategoryEitherWay) {
  const auto sorted = [](std::vector<int32_t> categories, bool descending) {
    std::vector<QuestRecord> list;
    for (std::size_t i = 0; i < categories.size(); ++i) {
      QuestRecord quest;
      quest.questId = static_cast<int32_t>(i + 1);
      quest.questCategory = categories[i];
      list.push_back(quest);
    }
    SortQuestRecords(list, descending);
    std::vector<int32_t> ids;
    for (const QuestRecord& quest : list) ids.push_back(quest.questId);
    return ids;
  };
  // Categories 4, 1, 2, 1 on ids 1 to 4 give 2, 4, 3, 1 ascending and 1, 3, 2, 4 descending. Ids 2
  // and 4 share a category and keep their order either way.
  EXPECT_EQ(sorted({4, 1, 2, 1}, false), (std::vector<int32_t>{2, 4, 3, 1}));
  EXPECT_EQ(sorted({4, 1, 2, 1}, true), (std::vector<int32_t>{1, 3, 2, 4}));
  EXPECT_EQ(sorted({}, false), (std::vector<int32_t>{}));
}

// Only goal 7 counts kills, as each entry [monster, killed, required] shows. [9002,1,3] is
// unfinished since 1 < 3. All kills done, an empty list, empty text, or goal 6 give false.
TEST(QuestKills, UnfinishedKillsOfAKillQuest) {
  InstallProtocolSource();
  struct Case {
    int32_t goalType;
    const char* kills;
    bool unfinished;
  } cases[] = {
      {7, "[[9001,5,5],[9002,1,3]]", true}, {7, "[[9001,5,5],[9002,3,3]]", false}, {7, "[]", false}, {7, "", false},
      {6, "[[9002,1,3]]", false},
  };
  for (const Case& c : cases) {
    QuestRecord quest;
    quest.goalType = c.goalType;
    quest.killProgress = Json::Parse(c.kills);
    EXPECT_EQ(HasUnfinishedKills(quest), c.unfinished) << c.goalType << " " << c.kills;
  }
  AllocateGlobals();
}

}  // namespace
}  // namespace yz::test
