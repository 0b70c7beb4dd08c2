// Requests of the quest module and the partner requests of the quest line.
// Every one waits up to 3 s for its reply.

#include "features/quests/quest/quest_module.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"

namespace yz {
namespace {

// The enumerators index kQuestRequests by position, so a new request needs its enumerator and its
// row added at the same place in both.
enum class QuestRequest { CanReceive, Accept, List, NpcInfo, Complete, PartnersList, PartnersInvite };
// In the order of QuestRequest.
constexpr RequestRow kQuestRequests[] = {
    {"Mod_Quest_Base", "can_receive_quest", 3},  {"Mod_Quest_Base", "accept_quest", 3},
    {"Mod_Quest_Base", "list_player_quest", 3},  {"Mod_Quest_Base", "npc_info_by_questid", 3},
    {"Mod_Quest_Base", "complete_quest", 3},     {"Mod_Partners_Base", "partners_list", 3},
    {"Mod_Partners_Base", "partners_invite", 3},
};

}  // namespace

// Without a town id the request asks about session.player.townId as it stands at call time, so the
// caller gets offers for the player's current town.
int RequestQuestCanReceiveQuest(SessionContext& session, std::optional<int32_t> townId) {
  return SendRequestRow(session, kQuestRequests, QuestRequest::CanReceive,
                        ArgumentText().Number(townId.value_or(session.player.townId)));
}

int RequestQuestAcceptQuest(SessionContext& session, int32_t questId) {
  return SendRequestRow(session, kQuestRequests, QuestRequest::Accept, ArgumentText().Number(questId));
}

int RequestQuestListPlayerQuest(SessionContext& session) {
  return SendRequestRow(session, kQuestRequests, QuestRequest::List);
}

int RequestQuestNpcInfoByQuestid(SessionContext& session, int32_t questId) {
  return SendRequestRow(session, kQuestRequests, QuestRequest::NpcInfo, ArgumentText().Number(questId));
}

int RequestQuestCompleteQuest(SessionContext& session, int32_t questId) {
  return SendRequestRow(session, kQuestRequests, QuestRequest::Complete, ArgumentText().Number(questId));
}

// The partners list goes to Mod_Partners_Base through the same table. The quest routine asks kind
// 0 first, and kind 1 only when that reply leaves session.partners empty.
int RequestPartnersPartnersList(SessionContext& session, int32_t kind) {
  return SendRequestRow(session, kQuestRequests, QuestRequest::PartnersList, ArgumentText().Number(kind));
}

int RequestPartnersPartnersInvite(SessionContext& session, int32_t partnerId) {
  return SendRequestRow(session, kQuestRequests, QuestRequest::PartnersInvite, ArgumentText().Number(partnerId));
}

}  // namespace yz
