// Replies of the lucky dice: rolls, re-rolls, the day's counts and the
// reward, and the table of results.

#include <optional>
#include <span>
#include <string>

#include "features/daily/dice/dice.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// clang-format off
constexpr DiceResult kDiceResultTable[] = {
    {1, "空", "平安"},           {2, "一秀", "一吉"},        {3, "二举", "二吉"},
    {4, "四进", "大吉"},         {5, "三红", "三吉"},        {6, "对堂", "福禄寿"},
    {7, "状元", "大吉大利"},     {8, "五子", "五子登科"},    {9, "五王", "吉祥如意"},
    {10, "六子", "洪福齐天"},    {11, "六王", "吉星高照"},   {12, "状元插金花", "大吉大利"},
    {13, "四进1", "寿比南山"},   {14, "四进2", "财源滚滚"},  {15, "四进3", "平步青云"},
    {16, "四进4", "万事如意"},   {17, "四进5", "招财进宝"},
};
// clang-format on

constexpr std::size_t kRollValues = 9;
// A roll needs 9 values, a re-roll 10 and a count 3; shorter bodies are dropped, though only the
// first two or three are read.
constexpr std::size_t kRerollValues = 10;
constexpr std::size_t kCountValues = 3;

// Maps each Mod_RollCake_Base action to its handler; get_state and is_auto are received and
// ignored.
constexpr ActionRow kRollCakeActions[] = {
    {"get_award", OnRollCakeGetAward}, {"get_count", OnRollCakeGetCount}, {"get_state", OnRollCakeGetState},
    {"is_auto", OnRollCakeIsAuto},     {"reroll", OnRollCakeReroll},      {"roll", OnRollCakeRoll},
};

// A throw that brought no result. HAVE_RECORD leaves no line.
constexpr StatusText kRollFailures[] = {
    {"RollCake.FAILURE", "[吉星高照]投掷骰子失败"},
    {"RollCake.NOT_ENOUGH_INGOT", "[吉星高照]投掷骰子失败，元宝不足"},
    {"RollCake.NO_CHANG_LUCK_TIMES", "[吉星高照]投掷骰子失败，改运次数不足"},
    {"RollCake.NO_RECORD", "[吉星高照]投掷骰子失败，没有记录"},
    {"RollCake.HAVE_RECORD", ""},
};
constexpr StatusText kRerollFailures[] = {
    {"RollCake.FAILURE", "[吉星高照]改运失败"},
    {"RollCake.NOT_ENOUGH_INGOT", "[吉星高照]改运失败，元宝不足"},
    {"RollCake.NO_CHANG_LUCK_TIMES", "[吉星高照]改运失败，改运次数不足"},
    {"RollCake.NO_RECORD", "[吉星高照]改运失败，没有记录"},
    {"RollCake.HAVE_RECORD", ""},
};

// Holds the wording that differs between a roll and a re-roll, so one handler serves both.
struct ThrowTexts {
  std::string_view success;  // followed by the result's title
  std::span<const StatusText> failures;
  std::string_view otherFailure;
};
constexpr ThrowTexts kRollTexts = {"[吉星高照]投掷骰子成功,获得:", kRollFailures, "[吉星高照]投掷骰子失败"};
constexpr ThrowTexts kRerollTexts = {"[吉星高照]改运成功,获得:", kRerollFailures, "[吉星高照]改运失败"};

// A roll or re-roll whose status and result were read; a re-roll's
// success has stored its count before.
void OnThrow(SessionContext& session, const Json& status, const Json& result, const ThrowTexts& texts) {
  // Only success sets diceResult. On failure it stays kNoDiceResult, which RunLuckyDice set before
  // the request, so its re-roll loop stops.
  if (StatusIs(status, "RollCake.SUCCESS")) {
    session.runState.diceResult = result.AsInt32();
    // An id the table lacks has no title: the line ends after the colon.
    AppendLog(session,
              std::string(texts.success) + std::string(DiceResultTitle(session.runState.diceResult).value_or("")));
    return;
  }
  LogStatusOutcome(session, texts.failures, status, texts.otherFailure, false);
  // With re-rolls at 0, RerollAgain refuses at once, so no further re-roll is sent this pass.
  if (StatusIs(status, "RollCake.NO_CHANG_LUCK_TIMES")) session.counters.diceRerollsLeft = 0;
}

}  // namespace

// Linear search of the 17 rows. Titles repeat: ids 7 and 12 both give 大吉大利.
std::optional<std::string_view> DiceResultTitle(int32_t id) {
  for (const DiceResult& result : kDiceResultTable) {
    if (result.id == id) return result.title;
  }
  return std::nullopt;
}

void OnRollCakeRoll(SessionContext& session, const Json& body) {
  if (body.Size() < kRollValues || !PositionsReadAsNumbers(body, {0, 1})) return;
  OnThrow(session, body.At(0), body.At(1), kRollTexts);
}

void OnRollCakeReroll(SessionContext& session, const Json& body) {
  if (body.Size() < kRerollValues || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  // Only a successful re-roll's count is kept. A failed one leaves the count unchanged, except
  // NO_CHANG_LUCK_TIMES, which OnThrow zeroes.
  if (StatusIs(body.At(0), "RollCake.SUCCESS")) session.counters.diceRerollsLeft = body.At(2).AsInt32();
  OnThrow(session, body.At(0), body.At(1), kRerollTexts);
}

void OnRollCakeGetCount(SessionContext& session, const Json& body) {
  if (body.Size() < kCountValues || !PositionsReadAsNumbers(body, {0, 1})) return;
  // Position 0 is rolls left and position 1 re-rolls left. RunLuckyDice fixes its number of rolls
  // from the reply before the loop and reads both again after each re-roll.
  session.counters.diceRollsLeft = body.At(0).AsInt32();
  session.counters.diceRerollsLeft = body.At(1).AsInt32();
}

void OnRollCakeGetAward(SessionContext& session, const Json& body) {
  const std::optional<Json> status = LeadingStatus(body);
  if (!status) return;
  // Any status but SUCCESS gives the same failure line, with no reason.
  AppendLog(session, StatusIs(*status, "RollCake.SUCCESS") ? "[吉星高照]领取奖励成功" : "[吉星高照]奖励领取失败");
}

void OnRollCakeGetState(SessionContext&, const Json&) {}
void OnRollCakeIsAuto(SessionContext&, const Json&) {}

void DispatchRollCakeReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kRollCakeActions, session, actionName, body);
}

}  // namespace yz
