// The dragon-king pet: feeding passes, evolving and the pet replies.

#include <string>
#include <vector>

#include "features/daily/daily_fixture.h"

namespace yz::test {
namespace {

using PetReplies = ServiceReplyTest;

// Every case starts from the same pet and 5 feeds left. Only a SUCCESS whose seven values are all
// numbers changes the pet. It takes level 4 from the first value after the status and 12 feeds
// left from the sixth value. The other statuses only log a line; an unknown status such as 77 is
// appended to the failure text. A reply missing its seventh value, or carrying text where a number
// belongs, is dropped without a log line.
TEST_F(PetReplies, AFeedOutcomeIsOneLineAndOnlySuccessChangesThePet) {
  struct Case {
    const char* name;
    std::string body;
    // A null line means the case expects no log line.
    const char* line;  // nullptr: ignored
    int32_t level, feedsLeft;
  } cases[] = {
      {"success", WithStatus("PetAnimal.SUCCESS", "4,7,900,35,0,12,0"), "[龙王]培养成功,EXP+35", 4, 12},
      {"too much experience", WithStatus("PetAnimal.TOO_MUCH_EXP", "9,9,9,9,0,9,0"), "[龙王]需要进化", 1, 5},
      {"no coins", WithStatus("PetAnimal.NOENOUGH_COIN", "9,9,9,9,0,9,0"), "[龙王]培养失败,铜币不足", 1, 5},
      {"another status", "[77,9,9,9,9,0,9,0]", "[龙王]培养失败77", 1, 5},
      {"seven values", WithStatus("PetAnimal.SUCCESS", "4,7,900,35,0,12"), nullptr, 1, 5},
      {"a text where a number goes", WithStatus("PetAnimal.SUCCESS", "\"4\",7,900,35,0,12,0"), nullptr, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    // The pet and the feed count are reset for each case, because the cases that make no change
    // expect level 1 and 5 feeds back.
    session.petState = {1, 2, 3, 0};
    session.counters.petFeedsLeft = 5;
    DispatchPetAnimalReply(session, "feed_pet_animal", Json::Parse(c.body));
    EXPECT_EQ(LogLines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    EXPECT_EQ(session.petState.petLevel, c.level);
    EXPECT_EQ(session.counters.petFeedsLeft, c.feedsLeft);
  }
}

// pet_animal_info needs all five values. It stores level, stage, experience and feeds left from
// the second through fifth values, and a four-value reply changes nothing and logs nothing. In the
// same way, up_pet_animal with three values sets level 4 from its first value, resets the stage to
// 0 and logs the evolution once. The two-value reply is ignored.
TEST_F(PetReplies, InfoAndEvolutionStoreThePet) {
  DispatchPetAnimalReply(session, "pet_animal_info", Json::Parse(R"(["龙",3,10,500,6])"));
  EXPECT_EQ(session.petState.petLevel, 3);
  EXPECT_EQ(session.petState.petStage, 10);
  EXPECT_EQ(session.petState.petExp, 500);
  EXPECT_EQ(session.counters.petFeedsLeft, 6);
  DispatchPetAnimalReply(session, "pet_animal_info", Json::Parse(R"(["龙",9,9,9])"));
  EXPECT_EQ(session.petState.petLevel, 3);
  EXPECT_TRUE(LogLines().empty());

  DispatchPetAnimalReply(session, "up_pet_animal", Json::Parse("[4,0,0]"));
  DispatchPetAnimalReply(session, "up_pet_animal", Json::Parse("[5,0]"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[龙王]进化龙王"}));
  EXPECT_EQ(session.petState.petLevel, 4);
  EXPECT_EQ(session.petState.petStage, 0);
}

class PetFeeding : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    // A PetExp row exists only for level 3 and lists a need per stage. Stage 2 needs 30, the third
    // entry, which the feeding test checks as petExpNeeded. Stage 10 needs 500, the last entry.
    SetGameTable("PetExp", R"({"3": [10,20,30,40,50,60,70,80,90,100,500]})");
    SessionContext& session = Session();
    session.settings.autoDragonPet = true;
    session.counters.petFeedsLeft = 40;
    // Coins start one above 100000. The feeding test shows that exactly 100000 is not enough to
    // feed.
    session.player.coins = 100001;
  }
  // The info reply as the server sends it.
  void Pet(int32_t level, int32_t stage, int32_t exp, int32_t feeds) {
    // The server sends the pet name first, then level, stage, experience and feeds left.
    server->On("pet_animal_info")
        .Reply("Mod_PetAnimal_Base", "pet_animal_info",
               "[\"龙\"," + std::to_string(level) + "," + std::to_string(stage) + "," + std::to_string(exp) + "," +
                   std::to_string(feeds) + "]");
  }
};

// The first feed is answered once with 1 feed left, and every later feed with 0 left, so the pass
// sends exactly two feeds after the info. Then coins drop to 100000, and the next pass sends only
// the info even though 5 feeds remain.
TEST_F(PetFeeding, CoinsAboveTheFloorFeedAndTheFeedNamesNoValue) {
  Pet(3, 2, 0, 2);
  server->Once("feed_pet_animal")
      .Reply("Mod_PetAnimal_Base", "feed_pet_animal", WithStatus("PetAnimal.SUCCESS", "3,2,5,5,0,1,0"));
  server->On("feed_pet_animal")
      .Reply("Mod_PetAnimal_Base", "feed_pet_animal", WithStatus("PetAnimal.SUCCESS", "3,2,10,5,0,0,0"));
  RunPetFeeding(Session());
  // Two feeds: the second reply reports none left.
  EXPECT_EQ(Sent(3),
            (std::vector<std::string>{"pet_animal_info [12345]", "feed_pet_animal [0,0]", "feed_pet_animal [0,0]"}));
  EXPECT_EQ(Session().petState.petExpNeeded, 30);

  Session().player.coins = 100000;
  Session().counters.petFeedsLeft = 5;
  RunPetFeeding(Session());
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"pet_animal_info [12345]"}));
}

// At stage 10 the pass compares experience with the PetExp need for the level. For level 3 the
// need is 500: an experience of 500 evolves, and 499 feeds instead. Level 8 has no row, so even
// 999999 experience only feeds.
TEST_F(PetFeeding, StageTenEvolvesOnceTheNeedIsMet) {
  struct Case {
    int32_t level, exp;
    const char* request;
  } cases[] = {
      {3, 500, "up_pet_animal []"},
      {3, 499, "feed_pet_animal [0,0]"},
      {8, 999999, "feed_pet_animal [0,0]"},  // no PetExp row: feed, never evolve
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    Session().counters.petFeedsLeft = 1;
    Pet(c.level, 10, c.exp, 1);
    // The pass's own request ends the day's feeds.
    const std::string action = std::string(c.request).substr(0, std::string(c.request).find(' '));
    // The action is answered with an info reply showing 0 feeds, so each pass ends right after the
    // one request under test.
    server->On(action).Reply("Mod_PetAnimal_Base", "pet_animal_info",
                             "[\"龙\"," + std::to_string(c.level) + ",10,0,0]");
    RunPetFeeding(Session());
    EXPECT_EQ(Sent(2), (std::vector<std::string>{"pet_animal_info [12345]", c.request}));
  }
}

// Every feed is answered TOO_MUCH_EXP, which does not lower the feed count. Each pass must
// therefore end by its own request cap: the info plus thirty feeds. The cap also holds again on
// the second pass.
TEST_F(PetFeeding, APassSendsAtMostThirtyRequests) {
  Pet(3, 2, 0, 40);
  server->On("feed_pet_animal")
      .Reply("Mod_PetAnimal_Base", "feed_pet_animal", WithStatus("PetAnimal.TOO_MUCH_EXP", "0,0,0,0,0,0,0"));
  for (int tick = 0; tick < 2; ++tick) {
    RunPetFeeding(Session());
    const std::vector<std::string> sent = Sent(31);
    EXPECT_EQ(sent.size(), 31u);
    EXPECT_EQ(sent.back(), "feed_pet_animal [0,0]");
  }
}

TEST_F(PetFeeding, ALoginDuringThePassEndsIt) {
  Pet(3, 2, 0, 40);
  // After the normal handling, the replacement dispatcher installs a new session, just as a login
  // would. The new session copies the connection, player and settings and has 40 feeds, so only
  // the pass's own end check can stop it from feeding.
  RegisterReplyDispatcher("Mod_PetAnimal_Base",
                          [](SessionContext& session, const std::string& action, const Json& body) {
                            DispatchPetAnimalReply(session, action, body);
                            SessionContext fresh;
                            fresh.connection = session.connection;
                            fresh.player = session.player;
                            fresh.settings = session.settings;
                            fresh.counters.petFeedsLeft = 40;
                            InstallSession(std::move(fresh));
                          });
  RunPetFeeding(Session());
  // The pass notices the session change after its info reply and sends no feed, even though the
  // new session has 40 feeds left.
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"pet_animal_info [12345]"}));
}

}  // namespace
}  // namespace yz::test
