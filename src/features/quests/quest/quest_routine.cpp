/*
 * Runs automatic questing in rounds. Each QuestRound first accepts offered quests of enabled
 * categories, then asks for the player's quest list and walks it by position. Along the way it
 * hands in finished quests, invites partners for partner quests, and fights missions for running
 * quests, switching formation once per round. Replies fill session lists (receivableQuests,
 * quests, partners, heroMissionList, sectionMissions) while a request waits, so records are reread
 * by position after requests, and a SessionWatch ends the round once the session is replaced.
 * RunQuests keeps starting new rounds while the gate holds and each round reports progress.
 */
#include "features/quests/quest/quest_routine.h"

#include <optional>
#include <string>

#include "engine/formation.h"
#include "engine/settings_window/game_tables.h"
#include "features/quests/heromission/hero_mission.h"
#include "features/quests/mission/mission.h"
#include "features/quests/quest/quest_module.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// Minimum power before a quest fight starts; Examine counts extra power toward it, but the
// repeat-fight loop checks base power alone.
constexpr int32_t kFightPower = 5;
// Repeat fights for a kill quest's missing kills, per quest and round.
constexpr int kMaxRepeatFights = 21;
// Plan handed to SwitchFormation before the first quest fight of a round.
constexpr int kQuestFormationPlan = 2;

enum QuestCategory : int32_t { kMainQuest = 1, kSideQuest = 2, kDailyQuest = 3, kEliteQuest = 4 };
// In the quest list, state 2 is handed in and state 1 is fought; any other state is passed over.
// AcceptOffers takes only offers in state 0.
enum QuestState : int32_t { kQuestRunning = 1, kQuestFinished = 2 };

// Ties a category to the settings flag that enables it, as a pointer to member, and to the log
// prefix written when such a quest is accepted.
struct CategoryRow {
  int32_t category;
  bool AutoPlaySettings::*option;
  const char* acceptText;
};
constexpr CategoryRow kCategories[] = {
    {kMainQuest, &AutoPlaySettings::autoMainQuests, "[任务]接受主线任务："},
    {kSideQuest, &AutoPlaySettings::autoSideQuests, "[任务]接受支线任务："},
    {kDailyQuest, &AutoPlaySettings::autoDailyQuests, "[任务]接受日常任务："},
    {kEliteQuest, &AutoPlaySettings::autoEliteQuests, "[任务]接受精英任务："},
};

// An unknown category and a disabled one both give nullptr, so callers skip both alike.
const CategoryRow* EnabledCategory(const SessionContext& session, int32_t category) {
  for (const CategoryRow& row : kCategories) {
    if (row.category == category) return session.settings.*row.option ? &row : nullptr;
  }
  return nullptr;
}

// A quest that needs a partner invited, the partner's id, and the log line written just before the
// invitation.
struct PartnerQuest {
  int32_t questId;
  int32_t partnerId;
  const char* inviteText;
};
constexpr PartnerQuest kPartnerQuests[] = {
    {21, 74, "邀请[孙小圣]"},
    {224, 9, "邀请[苏殷殷]"},
};

// Invites the partner only if it shows up in session.partners after the list requests; otherwise
// nothing is sent. A replaced session ends it between requests.
void InvitePartner(SessionContext& session, const PartnerQuest& quest) {
  const SessionWatch watch;
  RequestPartnersPartnersList(session, 0);
  if (watch.Ended()) return;
  if (session.partners.empty()) {
    RequestPartnersPartnersList(session, 1);
    if (watch.Ended()) return;
  }
  for (const PartnerRecord& partner : session.partners) {
    if (partner.partnerId != quest.partnerId) continue;
    AppendLog(session, quest.inviteText);
    RequestPartnersPartnersInvite(session, quest.partnerId);
    return;
  }
}

// The record at a position of a list as it stands now; nothing once a reply
// has made the list shorter.
std::optional<QuestRecord> QuestAt(const std::vector<QuestRecord>& list, std::size_t position) {
  // For example, a list of 3 records and position 3 gives nothing, which callers read as the list
  // having been cut short by a reply.
  if (position >= list.size()) return std::nullopt;
  return list[position];
}

// Checked after a quest that ends in StopTest: a running timed event or auto-play being switched
// off ends the walk over the list.
bool MustStop(const SessionContext& session) { return session.flags.inTimedEvent != 0 || !G().autoPlayRunning; }

// One round of the routine. Its state lives for the round only.
class QuestRound {
 public:
  // The SessionWatch member is made here, so Ended() tells of a session replaced at any time since
  // the round began.
  explicit QuestRound(SessionContext& session) : session_(session) {}

  // Whether the round made progress: the last hand-in succeeded, or a
  // mission was fought through after it.
  bool Run() {
    // Offers are accepted before the list is asked so that quests just accepted are in it. A
    // replaced session ends the round with no progress.
    if (!AcceptOffers()) return false;
    RequestQuestListPlayerQuest(session_);
    if (Ended()) return false;
    // The count is taken once. Replies that shrink the list show up as ListEnded through QuestAt,
    // and records beyond the original count wait for the next round.
    const std::size_t count = session_.quests.size();
    for (std::size_t position = 0; position < count; ++position) {
      const Step step = Examine(position);
      if (step == Step::Abandon) return false;
      if (step == Step::ListEnded) break;
      if (step == Step::Next) continue;
      if (MustStop(session_)) break;
    }
    return progress_;
  }

 private:
  // What follows a quest: the stop test, the next quest at once, the end of
  // a list that a reply made shorter, or nothing at all (another session).
  enum class Step { StopTest, Next, ListEnded, Abandon };

  bool Ended() const { return watch_.Ended(); }

  // Returns false only when the session ended; a refused accept goes on to the next offer. Each
  // offer is reread by position, since accept replies can change receivableQuests.
  bool AcceptOffers() {
    RequestQuestCanReceiveQuest(session_);
    if (Ended()) return false;
    const std::size_t count = session_.receivableQuests.size();
    for (std::size_t position = 0; position < count; ++position) {
      const std::optional<QuestRecord> quest = QuestAt(session_.receivableQuests, position);
      if (!quest) break;
      const CategoryRow* category = EnabledCategory(session_, quest->questCategory);
      if (quest->questState != 0 || quest->requiredLevel > session_.player.level || category == nullptr) continue;
      AppendLog(session_, category->acceptText + quest->questName);
      RequestQuestAcceptQuest(session_, quest->questId);
      if (Ended()) return false;
    }
    return true;
  }

  // Picks the action for the quest at a position, in this order: disabled category, side-quest
  // refresh, hand-in, partner invitation, power check, formation, then the fight.
  Step Examine(std::size_t position) {
    std::optional<QuestRecord> quest = QuestAt(session_.quests, position);
    if (!quest) return Step::ListEnded;
    if (EnabledCategory(session_, quest->questCategory) == nullptr) return Step::StopTest;
    // The NPC-info reply can rewrite the quest list, so the side quest's record is read again at
    // the same position before its state is judged.
    if (quest->questCategory == kSideQuest) {
      RequestQuestNpcInfoByQuestid(session_, quest->questId);
      if (Ended()) return Step::Abandon;
      quest = QuestAt(session_.quests, position);
      if (!quest) return Step::ListEnded;
    }
    if (quest->questState == kQuestFinished) {
      // With skipQuestRewards set, finished quests stay in the list unhanded and add no progress.
      return session_.settings.skipQuestRewards ? Step::StopTest : HandIn(*quest);
    }
    if (quest->questState != kQuestRunning) return Step::StopTest;
    // A partner quest gets only the invitation this round and is never fought here.
    if (quest->partnerQuest) {
      InviteQuestPartner(session_, quest->questId);
      return Ended() ? Step::Abandon : Step::StopTest;
    }
    // The sum is taken in 64 bits so two large int32 values cannot overflow; for example, power 3
    // plus extra 2 gives 5 and passes.
    if (int64_t{session_.player.power} + session_.player.extraPower < kFightPower) return Step::StopTest;
    // formationDone_ keeps this to one switch per round. Rounds that fight nothing never switch.
    if (!formationDone_) {
      SwitchFormation(session_, kQuestFormationPlan);
      formationDone_ = true;
      if (Ended()) return Step::Abandon;
    }
    return quest->questCategory == kEliteQuest ? FightElite(*quest) : FightForKills(*quest, position);
  }

  // lastActionOk is cleared first so only this complete reply can set it to 1. Then progress_ is
  // overwritten, not ORed: if quest A is handed in and quest B refused, progress_ ends false.
  Step HandIn(const QuestRecord& quest) {
    AppendLog(session_, "[任务]完成任务：" + quest.questName);
    session_.runState.lastActionOk = 0;
    RequestQuestCompleteQuest(session_, quest.questId);
    if (Ended()) return Step::Abandon;
    // A refused hand-in takes back the progress of earlier quests.
    progress_ = session_.runState.lastActionOk == 1;
    return Step::StopTest;
  }

  // Fights the mission; once the round has progress, a later fight's
  // outcome does not matter. False when the session was replaced.
  bool Fight(int32_t missionId) {
    const bool through = FightMission(session_, missionId) == 1;
    // Once progress_ is true, a later failed fight leaves it true.
    if (!progress_) progress_ = through;
    return !Ended();
  }

  // Clearing the list first means an unanswered request leaves it empty, so PickHeroMission
  // returns 0 and the quest is skipped with Next.
  Step FightElite(const QuestRecord& quest) {
    session_.runState.heroMissionList.clear();
    RequestHeroMissionGetHeroMissionList(session_, GetMissionTown(quest.questMissionId));
    if (Ended()) return Step::Abandon;
    const int32_t mission = PickHeroMission(session_, quest.questMissionId);
    if (mission == 0) return Step::Next;
    AppendLog(session_, "[任务]副本任务:" + quest.questName);
    return Fight(mission) ? Step::StopTest : Step::Abandon;
  }

  // Elite quests count no kills; every other running quest is fought again
  // while its refreshed kill progress still lacks kills.
  Step FightForKills(const QuestRecord& quest, std::size_t position) {
    // Cleared for the same reason as the hero-mission list: no stale sections can be picked when
    // the request goes unanswered.
    session_.runState.sectionMissions.clear();
    RequestMissionGetSections(session_, GetMissionTown(quest.questMissionId));
    if (Ended()) return Step::Abandon;
    const int32_t mission = PickSectionMission(session_, quest.questMissionId);
    if (mission == 0) return Step::Next;
    AppendLog(session_, "[任务]副本任务:" + quest.questName);
    if (!Fight(mission)) return Step::Abandon;
    RequestQuestNpcInfoByQuestid(session_, quest.questId);
    if (Ended()) return Step::Abandon;
    // At most 21 more fights. Before each one the record is reread at its position, since the
    // NPC-info reply refreshes kill progress. These fights never change progress_; only the first
    // fight counts.
    for (int repeats = 0; repeats < kMaxRepeatFights; ++repeats) {
      const std::optional<QuestRecord> now = QuestAt(session_.quests, position);
      if (!now || session_.player.power < kFightPower || !HasUnfinishedKills(*now) || session_.flags.inTimedEvent) {
        break;
      }
      FightMission(session_, mission);
      if (Ended()) return Step::Abandon;
      RequestQuestNpcInfoByQuestid(session_, quest.questId);
      if (Ended()) return Step::Abandon;
    }
    return Step::StopTest;
  }

  SessionContext& session_;
  const SessionWatch watch_;
  bool progress_ = false;
  bool formationDone_ = false;
};

// A sweep sets flags.busy, so quests wait while one runs.
bool RoutineGate(const SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  const bool anyOption = settings.autoMainQuests || settings.autoSideQuests || settings.autoEliteQuests;
  return anyOption && session.flags.busy == 0 && G().autoPlayRunning;
}

}  // namespace

void RunQuests(SessionContext& session) {
  // A round that made progress is followed by a fresh one: new offers, a
  // new quest list, its own formation switch.
  while (RoutineGate(session) && QuestRound(session).Run() && G().autoPlayRunning) {
  }
}

// Every matching row is invited in turn; an id with no row does nothing.
void InviteQuestPartner(SessionContext& session, int32_t questId) {
  for (const PartnerQuest& quest : kPartnerQuests) {
    if (quest.questId == questId) InvitePartner(session, quest);
  }
}

// Fixed index, so the rows of kPartnerQuests must keep this order.
void InviteQuest21Partner(SessionContext& session) { InvitePartner(session, kPartnerQuests[0]); }

void InviteQuest224Partner(SessionContext& session) { InvitePartner(session, kPartnerQuests[1]); }

int32_t PickHeroMission(const SessionContext& session, int32_t missionId) {
  const std::vector<HeroMissionEntry>& list = session.runState.heroMissionList;
  if (list.empty()) return 0;
  for (const HeroMissionEntry& entry : list) {
    if (entry.missionId == missionId) return missionId;
  }
  return list.back().missionId;
}

// Each killProgress entry is compared at positions 1 and 2, and entries that do not read as
// numbers are passed over. For example, [_, 3, 10] still lacks kills and returns true, while [_,
// 10, 10] does not.
bool HasUnfinishedKills(const QuestRecord& quest) {
  if (!StatusIs(Json::FromInt(quest.goalType), "Quest.MONSTER")) return false;
  const Json& kills = quest.killProgress;
  for (std::size_t i = 0; i < kills.Size(); ++i) {
    const Json entry = kills.At(i);
    if (ReadsAsNumber(entry.At(1)) && ReadsAsNumber(entry.At(2)) && entry.At(1).AsDouble() < entry.At(2).AsDouble())
      return true;
  }
  return false;
}

}  // namespace yz
