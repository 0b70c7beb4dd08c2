// Requests of the quest module and the partner requests of the quest line.
// Every one waits up to 3 s for its reply.

#include "features/quests/quest/quest_module.h"
#include "session/connection/request_wait.h"
#include "session/globals.h"

namespace yz {
namespace {

constexpr const char* kQuestModule = "Mod_Quest_Base";
constexpr const char* kPartnersModule = "Mod_Partners_Base";
constexpr int32_t kQuestWaitSeconds = 3;

}  // namespace

int RequestQuestCanReceiveQuest(SessionContext& session, std::optional<int32_t> townId) {
  return RequestNumbers(session, kQuestModule, "can_receive_quest", kQuestWaitSeconds,
                        {townId.value_or(session.player.townId)});
}

int RequestQuestAcceptQuest(SessionContext& session, int32_t questId) {
  return RequestNumbers(session, kQuestModule, "accept_quest", kQuestWaitSeconds, {questId});
}

int RequestQuestListPlayerQuest(SessionContext& session) {
  return RequestNumbers(session, kQuestModule, "list_player_quest", kQuestWaitSeconds);
}

int RequestQuestNpcInfoByQuestid(SessionContext& session, int32_t questId) {
  return RequestNumbers(session, kQuestModule, "npc_info_by_questid", kQuestWaitSeconds, {questId});
}

int RequestQuestCompleteQuest(SessionContext& session, int32_t questId) {
  return RequestNumbers(session, kQuestModule, "complete_quest", kQuestWaitSeconds, {questId});
}

int RequestPartnersPartnersList(SessionContext& session, int32_t kind) {
  return RequestNumbers(session, kPartnersModule, "partners_list", kQuestWaitSeconds, {kind});
}

int RequestPartnersPartnersInvite(SessionContext& session, int32_t partnerId) {
  return RequestNumbers(session, kPartnersModule, "partners_invite", kQuestWaitSeconds, {partnerId});
}

}  // namespace yz
