// Travel events: the counts and cooldown the replies keep, the status
// replies, and the answer chosen from the question bank.

#include "features/daily/travel/travel.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "features/daily/travel/question_bank.h"
#include "features/services_support/services_fixture.h"
#include "platform/codepage.h"

namespace yz::test {
namespace {

// The bank as the tests write it: its texts hold ASCII punctuation and no
// line breaks.
const char* const kBank = R"([
  ["", ["x", [1, 1, 1, 1]], ["y", [2, 2, 2, 2]]],
  ["今天天气真好,我们去哪里玩呢?", ["去山上看看风景.", [0, 5, 10, 0]], ["去河边钓鱼!", [20, 5, 10, 0]]],
  ["仙人问你要哪一件宝物呢", ["金色的宝剑", [3, 3, 3.00000001, 3]], ["银色的宝镜", [3, 3, 3, 3]]],
  ["路遇老人求助你帮不帮", ["帮助老人家", [1, 0, 0, 9]], ["转身就离开", [2, 0, 0, 1]]],
  ["abc宝物在那里呀!", ["要宝物", [0, 0, 9, 0]], ["不要", [0, 0, 1, 0]]]
])";

// The option's middle value is left empty; the id and the text are what the cases vary.
std::string Option(int id, const std::string& text) { return "[" + std::to_string(id) + ",\"\",\"" + text + "\"]"; }

// An event reply: id, question (a JSON text), options.
std::string Event(int id, const std::string& question, const std::vector<std::string>& options) {
  // The options are joined with commas and no comma leads the list, so an empty vector gives [].
  std::string list;
  for (const std::string& option : options) list += (list.empty() ? "" : ",") + option;
  // The question is spliced in as raw JSON, which lets a case give a number in its place; a
  // trailing 0 follows the options.
  return "[" + std::to_string(id) + "," + question + ",[" + list + "],0]";
}

std::vector<std::string> GuessLines(const std::string& question, const std::string& first, const std::string& second,
                                    bool entryFound) {
  // When the bank decides nothing, the question and both answers are logged, then a line that
  // tells an entry found without a winner (a tie, or no usable priority) from no entry or no bank
  // at all.
  return {"Title:" + question, "Answer:" + first, "Answer:" + second,
          entryFound ? "[仙旅]未找到答案[需修正]，随机回答" : "[仙旅]未找到题库[需修正]，随机回答"};
}

// Worked examples: abcdefg has 7 bytes and keeps 1; abcdef keeps none; 宝物在哪 is 8 GBK bytes and
// keeps 宝; abc宝物在哪里呀! is 16 bytes, so 10 are kept, and the tenth byte, the first half of 哪, is
// dropped with it, giving 9.
TEST(TravelBankText, KeysLeaveOffSixGbkBytesAndSearchesStartAtCharacters) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"abcdefg", "a"},
      {"abcdef", ""},
      {"宝物在哪", "宝"},                 // 8 bytes in GBK
      {"abc宝物在哪里呀!", "abc宝物在"},  // the cut falls inside 哪: it goes whole
      {"宝物呀", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TravelLookupKey(c.text), c.key) << c.text;

  // Full-width comma, full stop, exclamation and question marks become ASCII, and CR and LF are
  // dropped, while a written backslash followed by n stays as two characters.
  EXPECT_EQ(NormaliseTravelText("一，二。\r\n三！四？\\n"), "一,二.三!四?\\n");
  // An empty search text is found in any non-empty text but not in an empty one.
  EXPECT_TRUE(TravelTextContains("abc", ""));
  EXPECT_FALSE(TravelTextContains("", ""));
  EXPECT_TRUE(TravelTextContains("今天天气", "天气"));
  // 天气真 is not in 今天天气, so a partial match at the end of the text does not count.
  EXPECT_FALSE(TravelTextContains("今天天气", "天气真"));
  // 中 is E4 B8 AD and 国 E5 9B BD: the bytes AD E5 occur, but inside
  // characters only.
  EXPECT_FALSE(TravelTextContains("中国", "\xAD\xE5"));
}

using TravelReplies = ServiceReplyTest;

TEST_F(TravelReplies, ActivityAndAnswerRepliesSetTheCountAndCooldown) {
  // Events left is the second value minus the first (5 - 2 = 3) and the third value sets the
  // cooldown.
  OnTravelEventGetActivityInfo(session, Json::Parse("[2,5,120,0]"));
  EXPECT_EQ(session.counters.travelEventsLeft, 3);
  EXPECT_EQ(session.countdowns[travelCountdown], 120);
  OnTravelEventGetActivityInfo(session, Json::Parse("[2.5,5.9,60,0]"));  // 3.4, cut
  EXPECT_EQ(session.counters.travelEventsLeft, 3);
  // A reply of three values is ignored, so the cooldown checked next is still the 60 of the reply
  // before.
  OnTravelEventGetActivityInfo(session, Json::Parse("[9,10,60]"));  // short: ignored
  EXPECT_EQ(session.countdowns[travelCountdown], 60);

  // Here the third and fourth values give 5 - 4 = 1 event left, and the fifth value sets the
  // cooldown to 300.
  OnTravelEventAnswerTravelEvent(session, Json::Parse(R"(["体力+5",[[1,5]],4,5,300,0])"));
  EXPECT_EQ(session.counters.travelEventsLeft, 1);
  EXPECT_EQ(session.countdowns[travelCountdown], 300);
  // A number in place of the reward text adds no log line, so only the first answer's line is
  // expected.
  OnTravelEventAnswerTravelEvent(session, Json::Parse(R"([7,[],4,5,300,0])"));  // no reward text
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[仙旅]仙旅奇缘,体力+5"}));
}

class TravelEvents : public ServiceRoutineTest {
 protected:
  void SetUp() override {
    ServiceRoutineTest::SetUp();
    // Every answer gets the same reply, so each case's log ends with that reply's line.
    Session().settings.travelPriority.values = {3, 1, 2, 4};
    server->On("answer_travel_event")
        .Reply("Mod_TravelEvent_Base", "answer_travel_event", R"(["声望+10",[[2,10]],3,5,600,0])");
  }

  void Bank(const std::optional<std::string>& bytes) {
    // The old file is removed first, so std::nullopt leaves no bank at all instead of the previous
    // case's bank.
    std::remove(dir.File(kTravelBankFile).c_str());
    if (bytes) WriteFile(dir.File(kTravelBankFile), *bytes);
  }
};

TEST_F(TravelEvents, TheBankChoosesTheAnswerByThePriorities) {
  // Full-width punctuation and an escaped CRLF in the event have to be normalised before they
  // match the bank's ASCII texts.
  const std::string far = Option(101, "去山上看看风景。");
  const std::string river = Option(102, "去河边钓鱼！");
  const std::string weather = "\"今天天气真好，\\r\\n我们去哪里玩呢？\"";
  struct Case {
    const char* name;
    std::optional<std::string> bank;
    std::array<int32_t, 4> priorities;
    std::string event;
    std::string answer;  // the answer's values
    std::vector<std::string> log;
  } cases[] = {
      {"full-width punctuation and line breaks; 阅历 ties, 体力 decides",
       kBank,
       {3, 1, 2, 4},
       Event(7, weather, {far, river}),
       "[7,102]",
       {}},
      {"found through the option key alone, the first option being answer 2",
       kBank,
       {3, 1, 2, 4},
       Event(8, "\"没有这个问题的题目呀\"", {Option(201, "去河边钓鱼！"), Option(202, "去山上看看风景。")}),
       "[8,201]",
       {}},
      {"reversed options: answer 1's larger 铜币 chooses the second option",
       kBank,
       {4, 1, 2, 3},
       Event(9, "\"路遇老人求助你帮不帮\"", {Option(301, "转身就离开"), Option(302, "帮助老人家")}),
       "[9,302]",
       {}},
      {"a literal backslash-n stays text and still finds the entry",
       kBank,
       {4, 1, 2, 3},
       Event(9, "\"路遇老人求助你帮不帮\\\\n\"", {Option(301, "转身就离开"), Option(302, "帮助老人家")}),
       "[9,302]",
       {}},
      {"a cut inside a character takes the character off",
       kBank,
       {3, 1, 2, 4},
       Event(10, "\"abc宝物在哪里呀!\"", {Option(701, "选项甲甲甲"), Option(702, "选项乙乙乙")}),
       "[10,702]",
       {}},
      {"a short question's empty key finds the first entry with a question",
       kBank,
       {1, 2, 3, 4},
       Event(11, "\"短题\"", {Option(601, "帮助老人家"), Option(602, "转身就离开")}),
       "[11,601]",
       {}},
      {"every priority tied (reals within 1e-7)",
       kBank,
       {1, 2, 3, 4},
       Event(12, "\"仙人问你要哪一件宝物呢\"", {Option(401, "金色的宝剑"), Option(402, "银色的宝镜")}),
       "[12,401]",
       GuessLines("仙人问你要哪一件宝物呢", "金色的宝剑", "银色的宝镜", true)},
      {"priorities of 0, below 0 or above 4 are skipped",
       kBank,
       {0, 5, -1, 0},
       Event(13, weather, {far, river}),
       "[13,101]",
       GuessLines("今天天气真好,我们去哪里玩呢?", "去山上看看风景.", "去河边钓鱼!", true)},
      {"no bank beside the program",
       std::nullopt,
       {3, 1, 2, 4},
       Event(14, weather, {far, river}),
       "[14,101]",
       GuessLines("今天天气真好,我们去哪里玩呢?", "去山上看看风景.", "去河边钓鱼!", false)},
      {"a bank that does not parse",
       std::string("[[\"今天"),
       {3, 1, 2, 4},
       Event(15, weather, {far, river}),
       "[15,101]",
       GuessLines("今天天气真好,我们去哪里玩呢?", "去山上看看风景.", "去河边钓鱼!", false)},
      {"a bank written in GBK", Utf8ToGb18030(kBank), {3, 1, 2, 4}, Event(16, weather, {far, river}), "[16,102]", {}},
      {"one option: the chosen second one has no id, so the first is guessed",
       kBank,
       {3, 1, 2, 4},
       Event(17, weather, {far}),
       "[17,101]",
       GuessLines("今天天气真好,我们去哪里玩呢?", "去山上看看风景.", "", true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bank(c.bank);
    ClearLog();
    // Worked example for the first case: rewards [0,5,10,0] and [20,5,10,0] tie at slot 3 (10 and
    // 10), then slot 1 gives 0 against 20, so the second answer, id 102, is sent.
    Session().settings.travelPriority.values = c.priorities;
    // Also traced: with {4,1,2,3} the old-man entry gives 9 against 1 at slot 4 for 帮助老人家, the
    // second option, 302; 3.00000001 against 3 counts as a tie, so the first option is guessed;
    // priorities 0, 5 and -1 are skipped, leaving nothing to decide.
    OnTravelEventGetEventAndAnswer(Session(), Json::Parse(c.event));
    EXPECT_EQ(Sent(1), (std::vector<std::string>{"answer_travel_event " + c.answer}));
    std::vector<std::string> log = c.log;
    // The answer's reply always follows, whether the answer came from the bank or was guessed.
    log.push_back("[仙旅]仙旅奇缘,声望+10");
    EXPECT_EQ(LogLines(), log);
  }
}

TEST_F(TravelEvents, RepliesThatAreNoEventSendNoAnswer) {
  Bank(kBank);
  SessionContext& session = Session();
  session.counters.travelEventsLeft = 4;
  const std::string river = Option(102, "去河边钓鱼！");
  struct Case {
    const char* name;
    std::string event;
  } cases[] = {
      {"event id 0", Event(0, "\"路遇老人求助你帮不帮\"", {river})},
      {"no options", Event(5, "\"路遇老人求助你帮不帮\"", {})},
      {"a question that is no text", Event(5, "17", {river})},
      {"an option id that is no number", Event(5, "\"路遇老人求助你帮不帮\"", {R"(["1","","帮助老人家"])"})},
      {"too short", R"([5,"路遇老人求助你帮不帮"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnTravelEventGetEventAndAnswer(session, Json::Parse(c.event));
    // Each malformed event is dropped before any answer is sent.
    EXPECT_TRUE(Sent().empty());
  }
}

// An entry not of the bank's layout is passed over, named in the log the
// first time, and the answer comes from the entries after it.
TEST_F(TravelEvents, AnEntryNotOfTheBanksLayoutIsSkippedAndNamedOnce) {
  const std::string help = Option(301, "帮助老人家");
  const std::string leave = Option(302, "转身就离开");
  const std::string oldMan = "\"路遇老人求助你帮不帮\"";
  const std::string good = R"(["路遇老人求助你帮不帮", ["帮助老人家", [1, 0, 0, 9]], ["转身就离开", [2, 0, 0, 1]]])";
  auto skipped = [](const std::string& entry) { return "[仙旅]题库DeviReDB.db中这一条格式不对，已跳过：" + entry; };
  const std::string elsewhere = "\"没有这个问题的题目呀\"";
  struct Case {
    const char* name;
    std::string bad;  // the entry before the good one, as the log writes it
    std::string question;
  } cases[] = {
      {"a question that is a number", R"([5,["a",[1,1,1,1]],["b",[2,2,2,2]]])", oldMan},
      {"a question that is a list", R"([["路遇老人求助你帮不帮"],["帮助老人家",[9,9,9,9]],["转身就离开",[0,0,0,0]]])",
       oldMan},
      {"the matching question with a reward that is a text",
       R"(["路遇老人求助你帮不帮",["帮助老人家",[9,"9",9,9]],["转身就离开",[0,0,0,0]]])", oldMan},
      {"the matching question with a reward missing",
       R"(["路遇老人求助你帮不帮",["帮助老人家",[9,9,9]],["转身就离开",[0,0,0,0]]])", oldMan},
      {"found through the option key, a reward of the other answer null",
       R"(["别的问题",["帮助老人家",[9,9,9,9]],["转身就离开",[0,0,null,0]]])", elsewhere},
      {"an entry that is no list", R"("路遇老人求助你帮不帮")", oldMan},
  };
  // 体力 first: the good entry gives 转身就离开 the more; each bad entry
  // would have chosen 帮助老人家 had it been read.
  Session().settings.travelPriority.values = {1, 2, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad entry comes before the good one, so the answer can only come from reading past it.
    Bank("[" + c.bad + "," + good + "]");
    // The next event reads the bank again and names the entry no more.
    for (const bool first : {true, false}) {
      ClearLog();
      OnTravelEventGetEventAndAnswer(Session(), Json::Parse(Event(5, c.question, {help, leave})));
      // With slot 1 first, the good entry gives 1 against 2, so 转身就离开, id 302, wins.
      EXPECT_EQ(Sent(1), (std::vector<std::string>{"answer_travel_event [5,302]"}));
      std::vector<std::string> log;
      if (first) log.push_back(skipped(c.bad));
      log.push_back("[仙旅]仙旅奇缘,声望+10");
      EXPECT_EQ(LogLines(), log) << (first ? "the first event" : "the next event");
    }
  }

  // With no entry left to match, the event is guessed like one the bank
  // does not hold.
  const std::string only = R"(["路遇老人求助你帮不帮",["帮助老人家",[1,0,0,true]],["转身就离开",[2,0,0,1]]])";
  // A true in place of a number makes the only entry unusable, so no entry is found and the first
  // option, 301, is guessed.
  Bank("[" + only + "]");
  ClearLog();
  OnTravelEventGetEventAndAnswer(Session(), Json::Parse(Event(11, oldMan, {help, leave})));
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"answer_travel_event [11,301]"}));
  std::vector<std::string> log{skipped(only)};
  for (const std::string& line : GuessLines("路遇老人求助你帮不帮", "帮助老人家", "转身就离开", false))
    log.push_back(line);
  log.push_back("[仙旅]仙旅奇缘,声望+10");
  EXPECT_EQ(LogLines(), log);
}

TEST_F(TravelEvents, StatusRepliesAskTheCooldownOrEndTheDay) {
  SessionContext& session = Session();
  session.counters.travelEventsLeft = 4;
  server->On("get_activity_info").Reply("Mod_TravelEvent_Base", "get_activity_info", "[5,6,90,0]");
  const std::string none = ",\"\",[],0]";
  // The cooldown status sends get_activity_info, whose reply [5,6,90,0] leaves 6 - 5 = 1 event and
  // a cooldown of 90.
  OnTravelEventGetEventAndAnswer(session, Json::Parse("[" + Status("TravelEvent.CD_TIME") + none));
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"get_activity_info []"}));
  EXPECT_EQ(session.counters.travelEventsLeft, 1);
  EXPECT_NEAR(session.countdowns[travelCountdown], 90, 1);  // the clock may have ticked since

  // The max-count status sets the count to 0, and with none left the routine sends nothing even
  // when it is switched on.
  OnTravelEventGetEventAndAnswer(session, Json::Parse("[" + Status("TravelEvent.REACH_MAX_COUNT") + none));
  EXPECT_EQ(session.counters.travelEventsLeft, 0);
  session.settings.autoTravelEvent = true;
  RunTravelEvent(session);
  EXPECT_TRUE(Sent().empty());

  // Any other status with an empty question is an event like any other.
  Bank(std::nullopt);
  // With no bank, an event of status 99 and an empty question is still answered with its only
  // option, id 1.
  OnTravelEventGetEventAndAnswer(session, Json::Parse(Event(99, "\"\"", {Option(1, "好")})));
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"answer_travel_event [99,1]"}));
}

TEST_F(TravelEvents, TheRoutineAsksOneEventAndItsAnswerComesInsideTheWait) {
  Bank(kBank);
  SessionContext& session = Session();
  server->On("get_event_and_answer")
      .Reply("Mod_TravelEvent_Base", "get_event_and_answer",
             Event(21, "\"路遇老人求助你帮不帮\"", {Option(301, "转身就离开"), Option(302, "帮助老人家")}));
  // Switched off with events left, then switched on with none left: neither call may send a
  // request.
  session.settings.autoTravelEvent = false;
  session.counters.travelEventsLeft = 3;
  RunTravelEvent(session);
  session.settings.autoTravelEvent = true;
  session.counters.travelEventsLeft = 0;
  RunTravelEvent(session);
  EXPECT_TRUE(Sent().empty());

  session.counters.travelEventsLeft = 3;
  // Only slot 4 counts here: 帮助老人家 has 9 against 1, and it is the second option, 302.
  session.settings.travelPriority.values = {4, 0, 0, 0};
  RunTravelEvent(session);
  // Back from the routine, the answer's reply has already been handled.
  EXPECT_EQ(session.counters.travelEventsLeft, 2);
  EXPECT_NEAR(session.countdowns[travelCountdown], 600, 1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"get_event_and_answer []", "answer_travel_event [21,302]"}));
}

}  // namespace
}  // namespace yz::test
