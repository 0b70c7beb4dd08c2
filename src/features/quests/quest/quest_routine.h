#pragma once
// The quest routine: accepts the quests on offer, hands in finished ones,
// invites the partners two quests need and fights the missions of running
// quests, again and again while a round makes progress.

#include <cstdint>

namespace yz {

struct SessionContext;
struct QuestRecord;

void RunQuests(SessionContext& session);

// Quest 21 and quest 224 need a partner invited; other quests nothing.
void InviteQuestPartner(SessionContext& session, int32_t questId);
void InviteQuest21Partner(SessionContext& session);
void InviteQuest224Partner(SessionContext& session);

// The mission to fight from the hero-mission list: 0 when it is empty, the
// wanted id when listed, else the last listed mission.
int32_t PickHeroMission(const SessionContext& session, int32_t missionId);

// Whether a kill quest still lacks kills of some monster.
bool HasUnfinishedKills(const QuestRecord& quest);

}  // namespace yz
