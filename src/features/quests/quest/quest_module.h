#pragma once
// The quest module: the player's current quests and the quests on offer in
// the current town, their requests and the module's replies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "session/records/feature_records.h"

namespace yz {

struct SessionContext;

// Stable sort by category; equal categories keep their order.
void SortQuestRecords(std::vector<QuestRecord>& list, bool descending);

// Fills a record's game-database columns from the Quests row of its id.
void FillQuestTableColumns(QuestRecord& record);

// Requests of Mod_Quest_Base; each waits up to 3 s and returns 1 once sent,
// 0 when nothing went out. townId defaults to the player's current town.
int RequestQuestCanReceiveQuest(SessionContext& session, std::optional<int32_t> townId = std::nullopt);
int RequestQuestAcceptQuest(SessionContext& session, int32_t questId);
int RequestQuestListPlayerQuest(SessionContext& session);
int RequestQuestNpcInfoByQuestid(SessionContext& session, int32_t questId);
int RequestQuestCompleteQuest(SessionContext& session, int32_t questId);

// Requests of Mod_Partners_Base that the quest line sends: the partner list
// (kind 0 or 1) and an invitation.
int RequestPartnersPartnersList(SessionContext& session, int32_t kind);
int RequestPartnersPartnersInvite(SessionContext& session, int32_t partnerId);

void DispatchQuestReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnQuestTownQuestShow(SessionContext& session, const Json& body);
void OnQuestListPlayerQuest(SessionContext& session, const Json& body);
void OnQuestNpcInfoByNpcid(SessionContext& session, const Json& body);
void OnQuestNpcInfoByQuestid(SessionContext& session, const Json& body);
void OnQuestCanReceiveQuest(SessionContext& session, const Json& body);
void OnQuestAcceptQuest(SessionContext& session, const Json& body);
void OnQuestCompleteQuest(SessionContext& session, const Json& body);

// Registers the dispatcher, the quest routine and the post-login list
// request.
void RegisterQuests();

}  // namespace yz
