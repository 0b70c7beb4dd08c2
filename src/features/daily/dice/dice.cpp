#include "features/daily/dice/dice.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

enum class RollCakeRequest { GetState, GetCount, Roll, Reroll, GetAward };
// In the order of RollCakeRequest.
constexpr RequestRow kRollCakeRequests[] = {
    {"Mod_RollCake_Base", "get_state", 3}, {"Mod_RollCake_Base", "get_count", 3}, {"Mod_RollCake_Base", "roll", 3},
    {"Mod_RollCake_Base", "reroll", 3},    {"Mod_RollCake_Base", "get_award", 3},
};

constexpr int32_t kDiceLevelAbove = 68;
constexpr int32_t kMostWeakRerolls = 3;

bool WeakResult(int32_t result) { return result >= 2 && result <= 6; }

// Whether the roll in hand is thrown again after `made` re-rolls: a weak
// result up to three times, and on the day's last roll every re-roll left.
bool RerollAgain(const SessionContext& session, int32_t made) {
  const DailyCounters& counters = session.counters;
  if (counters.diceRerollsLeft <= 0) return false;
  const bool weak = WeakResult(session.runState.diceResult) && made < kMostWeakRerolls;
  const bool lastRoll = counters.diceRollsLeft == 1;
  return weak || lastRoll;
}

}  // namespace

int RequestRollCakeGetState(SessionContext& session) {
  return SendRequestRow(session, kRollCakeRequests, RollCakeRequest::GetState);
}
int RequestRollCakeGetCount(SessionContext& session) {
  return SendRequestRow(session, kRollCakeRequests, RollCakeRequest::GetCount);
}
int RequestRollCakeRoll(SessionContext& session) {
  return SendRequestRow(session, kRollCakeRequests, RollCakeRequest::Roll);
}
int RequestRollCakeReroll(SessionContext& session) {
  return SendRequestRow(session, kRollCakeRequests, RollCakeRequest::Reroll);
}
int RequestRollCakeGetAward(SessionContext& session) {
  return SendRequestRow(session, kRollCakeRequests, RollCakeRequest::GetAward);
}

void RunLuckyDice(SessionContext& session) {
  if (session.player.level <= kDiceLevelAbove || !session.settings.autoLuckyRoll ||
      session.counters.diceRollsLeft <= 0) {
    return;
  }
  const SessionWatch watch;
  RequestRollCakeGetState(session);
  if (watch.Ended()) return;
  RequestRollCakeGetCount(session);
  if (watch.Ended()) return;
  // The rolls of this pass are the ones counted now; later counts only
  // steer the re-rolls.
  const int32_t rolls = session.counters.diceRollsLeft;
  for (int32_t roll = 0; roll < rolls; ++roll) {
    // A server that never lowers the re-roll count would otherwise keep
    // the last roll's re-rolling going for ever.
    const int32_t rerollCap = session.counters.diceRerollsLeft;
    session.runState.diceResult = kNoDiceResult;
    RequestRollCakeRoll(session);
    if (watch.Ended()) return;
    for (int32_t made = 0; session.runState.diceResult != kNoDiceResult && made < rerollCap;) {
      if (!RerollAgain(session, made)) break;
      session.runState.diceResult = kNoDiceResult;
      RequestRollCakeReroll(session);
      if (watch.Ended()) return;
      if (session.runState.diceResult == kNoDiceResult) break;
      RequestRollCakeGetCount(session);
      if (watch.Ended()) return;
      ++made;
    }
    RequestRollCakeGetAward(session);
    if (watch.Ended()) return;
  }
}

void RegisterLuckyDice() {
  RegisterRoutine("RunLuckyDice", RunLuckyDice);
  RegisterReplyDispatcher("Mod_RollCake_Base", DispatchRollCakeReply);
}

}  // namespace yz
