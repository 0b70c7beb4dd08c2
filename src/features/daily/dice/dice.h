#pragma once
// The lucky dice (吉星高照): every roll of the day is thrown, weak results
// are thrown again with the day's re-rolls, and each roll's reward is
// claimed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// diceResult while no result came for the latest roll or re-roll.
inline constexpr int32_t kNoDiceResult = -1;

// The scheduler's routine.
void RunLuckyDice(SessionContext& session);

// Each waits up to 3 s; 1 once sent (also when the wait ran out), 0 when
// nothing went out.
int RequestRollCakeGetState(SessionContext& session);
int RequestRollCakeGetCount(SessionContext& session);
int RequestRollCakeRoll(SessionContext& session);
int RequestRollCakeReroll(SessionContext& session);
int RequestRollCakeGetAward(SessionContext& session);

// One of the 17 results a roll can give.
struct DiceResult {
  int32_t id;
  std::string_view combination;
  std::string_view title;
};
// The title of a result id; nothing for an id the table lacks.
std::optional<std::string_view> DiceResultTitle(int32_t id);

// Reply dispatcher of Mod_RollCake_Base and its handlers.
void DispatchRollCakeReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnRollCakeGetAward(SessionContext& session, const Json& body);
void OnRollCakeGetCount(SessionContext& session, const Json& body);
void OnRollCakeGetState(SessionContext& session, const Json& body);
void OnRollCakeIsAuto(SessionContext& session, const Json& body);
void OnRollCakeReroll(SessionContext& session, const Json& body);
void OnRollCakeRoll(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterLuckyDice();

}  // namespace yz
