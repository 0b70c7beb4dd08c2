// Research: the list and upgrade replies, and the routine that upgrades
// against the fake game server.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "features/services_support/services_fixture.h"

namespace yz::test {
namespace {

// A list entry: value 0, id, values 2 and 3, required level, upgradable,
// cost, value 7.
std::string Entry(int id, int requiredLevel, int upgradable, int cost) {
  // Entry(1, 10, 1, 30) gives "[0,1,2,3,10,1,30,7]"; the values at 0, 2, 3 and 7 are fixed.
  return "[0," + std::to_string(id) + ",2,3," + std::to_string(requiredLevel) + "," + std::to_string(upgradable) + "," +
         std::to_string(cost) + ",7]";
}

using ResearchReplies = ServiceReplyTest;

TEST_F(ResearchReplies, EveryListNamesItsEntriesByTheirIds) {
  OnResearchResearchList(session, Json::Parse("[[" + Entry(1, 10, 1, 30) + "," + Entry(2, 15, 0, 40) + "," +
                                              Entry(4, 1, 1, 1) + "],77,0,0]"));
  // The second value of the reply, 77, becomes the skill points.
  EXPECT_EQ(session.player.skillPoints, 77);
  // Ids 1 and 2 get their names; id 4 gets an empty name.
  EXPECT_EQ(Column(session.researchEntries, &ResearchEntry::name), (std::vector<std::string>{"生命值", "攻击力", ""}));
  const ResearchEntry& first = session.researchEntries[0];
  EXPECT_EQ(first.researchId, 1);
  EXPECT_EQ(first.requiredLevel, 10);
  EXPECT_EQ(first.upgradable, 1);
  EXPECT_EQ(first.cost, 30);
  // The last fixed value of Entry, 7, lands in entryValue7.
  EXPECT_EQ(first.entryValue7, 7);

  // The same length in another order: the names go with their ids.
  OnResearchResearchList(session, Json::Parse("[[" + Entry(4, 1, 1, 1) + "," + Entry(2, 15, 0, 40) + "," +
                                              Entry(1, 10, 1, 30) + "],70,0,0]"));
  EXPECT_EQ(Column(session.researchEntries, &ResearchEntry::name), (std::vector<std::string>{"", "攻击力", "生命值"}));
  EXPECT_EQ(session.researchEntries[2].researchId, 1);
}

TEST_F(ResearchReplies, AShortOrMistypedListChangesNothing) {
  session.player.skillPoints = 5;
  // The three bodies are one value short, an id given as text, and skill points given as text.
  for (const std::string& body :
       std::vector<std::string>{"[[" + Entry(1, 1, 1, 1) + "],77,0]", "[[[0,\"1\",0,0,0,0,0,0]],77,0,0]",
                                "[[" + Entry(1, 1, 1, 1) + "],\"77\",0,0]"}) {
    SCOPED_TRACE(body);
    OnResearchResearchList(session, Json::Parse(body));
    EXPECT_EQ(session.player.skillPoints, 5);
    // The entries stay as they were before: a single entry with id 0.
    ASSERT_EQ(session.researchEntries.size(), 1u);
    EXPECT_EQ(session.researchEntries[0].researchId, 0);
  }
}

TEST_F(ResearchReplies, AnUpgradeUpdatesEveryRecordOfItsId) {
  // Id 1 appears twice, at 0 and 2, so both records have to change.
  OnResearchResearchList(session, Json::Parse("[[" + Entry(1, 10, 1, 30) + "," + Entry(2, 15, 1, 40) + "," +
                                              Entry(1, 10, 1, 30) + "],77,0,0]"));
  // Status, then: 1, id, values 2 and 3, required level, value 7, cost,
  // skill points left, and two more.
  OnResearchResearchUpgrade(session, Json::Parse("[0,1,1,20,30,11,70,35,42,0,0]"));
  // Traced: id 1, values 20 and 30, required level 11, value 7 as 70, cost 35, and 42 skill points
  // left.
  EXPECT_EQ(session.player.skillPoints, 42);
  for (const std::size_t i : {0u, 2u}) {
    const ResearchEntry& entry = session.researchEntries[i];
    EXPECT_EQ(entry.entryValue2, 20);
    EXPECT_EQ(entry.entryValue3, 30);
    EXPECT_EQ(entry.requiredLevel, 11);
    EXPECT_EQ(entry.entryValue7, 70);
    EXPECT_EQ(entry.cost, 35);
    // Upgradable and the name are kept from the list.
    EXPECT_EQ(entry.upgradable, 1);
    EXPECT_EQ(entry.name, "生命值");
  }
  // Entry 2 keeps its own cost of 40.
  EXPECT_EQ(session.researchEntries[1].cost, 40);

  // Id 99 is in no record, yet the skill points and the success line still follow the reply.
  OnResearchResearchUpgrade(session, Json::Parse("[0,1,99,20,30,11,70,35,12,0,0]"));
  EXPECT_EQ(session.player.skillPoints, 12);
  OnResearchResearchUpgrade(session, Json::Parse("[0,1,1,20,30,11,70,35,12,0]"));  // ten values
  // Only the first two upgrades log a line; the ten-value reply writes nothing.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[奇术]奇术升级成功", "[奇术]奇术升级成功"}));
}

class ResearchRoutine : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    SessionContext& session = Session();
    session.settings.autoResearch = true;
    session.player.level = 40;
    // Id 1 needs level 40 and costs 30; id 2 needs level 41; id 3 is not upgradable; id 5 costs
    // 30. The player starts with 50 points.
    OnResearchResearchList(session, Json::Parse("[[" + Entry(1, 40, 1, 30) + "," + Entry(2, 41, 1, 30) + "," +
                                                Entry(3, 1, 0, 1) + "," + Entry(5, 1, 1, 30) + "],50,0,0]"));
  }

  void AnswerUpgradesLeaving(int skillPoints) {
    // Each answer names research 1 with required level 99 and cost 99, and sets the skill points
    // to the given number.
    server->On("research_upgrade")
        .Reply("Mod_Research_Base", "research_upgrade", "[0,1,1,0,0,99,0,99," + std::to_string(skillPoints) + ",0,0]");
  }
};

TEST_F(ResearchRoutine, SkillPointsSpentInsideAnUpgradeDecideTheNext) {
  // The reply's 20 points, not 50 minus 30, decide whether research 5 comes next.
  AnswerUpgradesLeaving(20);
  RunResearchUpgrade(Session());
  // Research 2 needs level 41 and 3 cannot be upgraded; 5 would cost 30 of
  // the 20 left.
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"research_upgrade [1]"}));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[奇术]升级:生命值", "[奇术]奇术升级成功"}));
}

TEST_F(ResearchRoutine, EnoughPointsUpgradeEveryCandidateOnceAtTheLimits) {
  AnswerUpgradesLeaving(30);
  // Points equal to the cost, with level 40 equal to research 1's requirement, still count as
  // enough.
  Session().player.skillPoints = 30;  // equal to the cost
  RunResearchUpgrade(Session());
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"research_upgrade [1]", "research_upgrade [5]"}));
}

// The log's entries with the virtual time each was written at.
class TimedLog final : public LogStore {
 public:
  // Installs itself as the log store for its lifetime and removes itself on destruction, so it has
  // to be scoped inside the test.
  explicit TimedLog(const FakeClock& clock) : clock_(clock) { SetLogStore(this); }
  ~TimedLog() override { SetLogStore(nullptr); }
  // Each entry is stamped with the virtual clock's monotonic milliseconds.
  void Append(std::string_view text) override { entries.emplace_back(clock_.MonotonicMs(), std::string(text)); }
  std::string Text() const override { return {}; }
  void Clear() override { entries.clear(); }

  // When each entry holding text was written.
  std::vector<int64_t> Times(std::string_view text) const {
    std::vector<int64_t> times;
    for (const auto& [ms, entry] : entries) {
      if (entry.find(text) != std::string::npos) times.push_back(ms);
    }
    return times;
  }

  std::vector<std::pair<int64_t, std::string>> entries;

 private:
  const FakeClock& clock_;
};

TEST_F(ResearchRoutine, EachUpgradeIsFollowedByAHalfSecondPause) {
  AnswerUpgradesLeaving(30);
  TimedLog log(clock);
  RunResearchUpgrade(Session());
  const std::vector<int64_t> done = log.Times("[奇术]奇术升级成功");
  const std::vector<int64_t> asked = log.Times("[奇术]升级:");
  ASSERT_EQ(done.size(), 2u);
  ASSERT_EQ(asked.size(), 2u);
  // The second request's log line comes at least 500 ms after the first success.
  EXPECT_GE(asked[1] - done[0], 500);
}

TEST_F(ResearchRoutine, ANewLoginDuringAnUpgradeEndsTheRoutine) {
  AnswerUpgradesLeaving(30);
  // The login arrives with the first upgrade's reply, so no second upgrade is sent.
  NewLoginOnReply("Mod_Research_Base", "research_upgrade");
  RunResearchUpgrade(Session());
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"research_upgrade [1]"}));
}

TEST_F(ResearchRoutine, NineteenPointsOrTheSettingOffDoNothing) {
  Session().player.skillPoints = 19;
  // Even with a cost of 1, 19 points start nothing.
  Session().researchEntries[0].cost = 1;
  RunResearchUpgrade(Session());
  Session().player.skillPoints = 50;
  // With the setting off, 50 points start nothing either.
  Session().settings.autoResearch = false;
  RunResearchUpgrade(Session());
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace yz::test
