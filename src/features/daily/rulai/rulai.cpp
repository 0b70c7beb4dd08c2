/*
 * Handles the incense replies only: registration adds a reply dispatcher for Mod_Rulai_Base and no
 * routine. An incense reply logs its outcome from the status table, and the info reply is ignored.
 */
#include "features/daily/rulai/rulai.h"

#include <optional>

#include "session/globals.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"

namespace yz {
namespace {

constexpr ActionRow kRulaiActions[] = {
    {"player_rulai_incense", OnRulaiPlayerRulaiIncense},
    {"get_rulai_info", OnRulaiGetRulaiInfo},
};

constexpr StatusText kIncenseOutcomes[] = {
    {"Rulai.SUCCESS", "[如来]如来上香成功"},
    {"Rulai.INCENSE_TYPE_NOT_EXIST", "[如来]如来上香失败,上香类别错误"},
    {"Rulai.INCENSE_COUNT_USED", "[如来]如来上香失败,已上过香"},
};

}  // namespace

// The info reply is read and dropped.
void OnRulaiGetRulaiInfo(SessionContext&, const Json&) {}

void OnRulaiPlayerRulaiIncense(SessionContext& session, const Json& body) {
  // Nothing is logged when LeadingStatus finds no status; an unlisted status gets the failure
  // prefix.
  const std::optional<Json> status = LeadingStatus(body);
  if (status) LogStatusOutcome(session, kIncenseOutcomes, *status, "[如来]如来上香失败");
}

void DispatchRulaiReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kRulaiActions, session, actionName, body);
}

void RegisterRulai() { RegisterReplyDispatcher("Mod_Rulai_Base", DispatchRulaiReply); }

}  // namespace yz
