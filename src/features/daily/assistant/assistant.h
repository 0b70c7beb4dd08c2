#pragma once
// The assistant's daily boxes (日常宝箱): when the day's completion count
// reaches a box's threshold, the boxes in reach at the player's VIP level
// and not yet taken are claimed. Also the special-partner module, whose one
// reply the program receives and ignores.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// One daily box: the VIP level and the completions it needs. Name and the
// two values after it are the game's; nothing reads them.
struct DailyBox {
  int32_t vipLevel;
  int32_t completions;
  std::string_view name;
  int32_t value3;
  int32_t value4;
};
inline constexpr int kDailyBoxes = 9;
// Boxes 1 to 9, in order; neither column ever falls from one box to the
// next.
extern const DailyBox kDailyBoxTable[kDailyBoxes];

// Each waits up to 3 s; 1 once sent (also when the wait ran out), 0 when
// nothing went out.
int RequestAssistantInfo(SessionContext& session);
int RequestAssistantGetAward(SessionContext& session, int32_t box);

// Reply dispatchers of Mod_Assistant_Base and Mod_SpecialPartner_Base and
// their handlers.
void DispatchAssistantReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnAssistantCompleteNumber(SessionContext& session, const Json& body);
void OnAssistantGetAward(SessionContext& session, const Json& body);
void OnAssistantInfo(SessionContext& session, const Json& body);
void DispatchSpecialPartnerReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnSpecialPartnerGetPartnerInfo(SessionContext& session, const Json& body);

// Registers the two dispatchers.
void RegisterAssistant();

}  // namespace yz
