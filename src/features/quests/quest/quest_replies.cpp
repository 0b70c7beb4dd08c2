// The quest module's replies: the two quest lists, one quest's goal and kill
// progress, and the outcome of accepting and handing in.

#include <algorithm>
#include <string>

#include "engine/settings_window/game_tables.h"
#include "features/quests/quest/quest_module.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The server's word for a quest handed in; a plain number, not a constant
// of the description.
constexpr int64_t kQuestCompleted = 3;
// complete_quest replies with fewer than seven elements are ignored.
constexpr std::size_t kCompleteQuestElements = 7;

// Positions of a quest entry and of the npc_info_by_questid reply.
constexpr std::size_t kEntryId = 0;
constexpr std::size_t kEntryState = 1;
constexpr std::size_t kEntryGoalType = 2;
constexpr std::size_t kEntryKills = 3;
// Element 1 of npc_info_by_questid chooses the list: 0 for receivableQuests, 1 for quests. It
// shares its position with an entry's state.
constexpr std::size_t kNpcInfoSelector = 1;

// IdOnly serves can_receive_quest, IdAndState serves list_player_quest, and WithGoal serves
// town_quest_show and npc_info_by_questid.
enum class EntryLayout { IdOnly, IdAndState, WithGoal };

// Only the positions the layout reads are checked. The kill progress is kept as raw Json and not
// checked.
bool EntryReadable(const Json& entry, EntryLayout layout) {
  if (!entry.IsArray() || !ReadsAsNumber(entry.At(kEntryId))) return false;
  if (layout == EntryLayout::IdOnly) return true;
  if (!ReadsAsNumber(entry.At(kEntryState))) return false;
  return layout == EntryLayout::IdAndState || ReadsAsNumber(entry.At(kEntryGoalType));
}

// The entries of a list reply's element 0, or nothing when the reply is not
// of the list's layout (then the list keeps what it holds).
std::optional<Json> ListEntries(const Json& body, EntryLayout layout) {
  if (body.Size() < 1) return std::nullopt;
  const Json entries = body.At(0);
  if (!entries.IsArray()) return std::nullopt;
  // The whole list is checked first, so a rebuild either replaces the list completely or leaves it
  // untouched.
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    if (!EntryReadable(entries.At(i), layout)) return std::nullopt;
  }
  return entries;
}

// FillQuestTableColumns needs questId set first, because it looks up the Quests row by that id.
std::vector<QuestRecord> RecordsOf(const Json& entries, EntryLayout layout) {
  std::vector<QuestRecord> records(entries.Size());
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    QuestRecord& record = records[i];
    record.questId = entry.At(kEntryId).AsInt32();
    if (layout != EntryLayout::IdOnly) record.questState = entry.At(kEntryState).AsInt32();
    if (layout == EntryLayout::WithGoal) {
      record.goalType = entry.At(kEntryGoalType).AsInt32();
      record.killProgress = entry.At(kEntryKills);
    }
    FillQuestTableColumns(record);
  }
  // The sort runs by the category taken from the game table, ascending. Quests in the same
  // category keep the server's order.
  SortQuestRecords(records, false);
  return records;
}

void RebuildQuests(SessionContext& session, const Json& body, EntryLayout layout) {
  // Both town_quest_show and list_player_quest replace session.quests. Only can_receive_quest
  // writes receivableQuests.
  if (const std::optional<Json> entries = ListEntries(body, layout)) session.quests = RecordsOf(*entries, layout);
}

constexpr StatusText kAcceptOutcomes[] = {
    {"Quest.SUCCEED", "[任务]接任务成功"},
    {"Quest.FAILED", "[任务]接任务失败"},
    {"Quest.PACKFULL", "[任务]接任务失败，背包满了"},
};

constexpr ActionRow kQuestActions[] = {
    {"town_quest_show", OnQuestTownQuestShow},     {"list_player_quest", OnQuestListPlayerQuest},
    {"npc_info_by_npcid", OnQuestNpcInfoByNpcid},  {"npc_info_by_questid", OnQuestNpcInfoByQuestid},
    {"can_receive_quest", OnQuestCanReceiveQuest}, {"accept_quest", OnQuestAcceptQuest},
    {"complete_quest", OnQuestCompleteQuest},
};

}  // namespace

void SortQuestRecords(std::vector<QuestRecord>& list, bool descending) {
  // For example, categories [2, 1, 2] become [1, 2, 2], and the two 2s keep their relative order.
  std::stable_sort(list.begin(), list.end(), [descending](const QuestRecord& a, const QuestRecord& b) {
    return descending ? a.questCategory > b.questCategory : a.questCategory < b.questCategory;
  });
}

void FillQuestTableColumns(QuestRecord& record) {
  // The row is keyed by the decimal quest id. The name is taken only when column 3 is a string,
  // and partnerQuest is set when column 12 equals 1.
  const Json row = G().gameDatabase.Table("Quests").Get(std::to_string(record.questId));
  record.questCategory = row.At(0).AsInt32();
  record.requiredLevel = row.At(2).AsInt32();
  record.questName = row.At(3).IsString() ? row.At(3).AsString() : std::string();
  record.questColumn7 = row.At(7).AsInt32();
  record.questColumn8 = row.At(8).AsInt32();
  record.partnerQuest = CellEquals(row.At(12), 1);
  record.questMissionId = row.At(16).AsInt32();
}

void DispatchQuestReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kQuestActions, session, actionName, body);
}

void OnQuestTownQuestShow(SessionContext& session, const Json& body) {
  RebuildQuests(session, body, EntryLayout::WithGoal);
}

void OnQuestListPlayerQuest(SessionContext& session, const Json& body) {
  RebuildQuests(session, body, EntryLayout::IdAndState);
}

// The quests an NPC offers; nothing here asks for them.
void OnQuestNpcInfoByNpcid(SessionContext&, const Json&) {}

void OnQuestNpcInfoByQuestid(SessionContext& session, const Json& body) {
  // The reply itself is read as one WithGoal entry: id at 0, list selector at 1, goal type at 2,
  // kills at 3.
  if (body.Size() < 1 || !EntryReadable(body, EntryLayout::WithGoal)) return;
  std::vector<QuestRecord>* list = nullptr;
  if (ReplyNumberIs(body.At(kNpcInfoSelector), 0)) list = &session.receivableQuests;
  if (ReplyNumberIs(body.At(kNpcInfoSelector), 1)) list = &session.quests;
  // Selector values other than 0 and 1 are ignored.
  if (list == nullptr) return;
  for (QuestRecord& record : *list) {
    if (!ReplyNumberIs(body.At(kEntryId), record.questId)) continue;
    record.goalType = body.At(kEntryGoalType).AsInt32();
    record.killProgress = body.At(kEntryKills);
    // Only the first record with a matching id is updated.
    return;
  }
}

void OnQuestCanReceiveQuest(SessionContext& session, const Json& body) {
  if (const std::optional<Json> entries = ListEntries(body, EntryLayout::IdOnly)) {
    session.receivableQuests = RecordsOf(*entries, EntryLayout::IdOnly);
  }
}

void OnQuestAcceptQuest(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  // Statuses outside the three listed log nothing.
  if (const std::optional<std::string_view> text = TextForStatus(kAcceptOutcomes, body.At(0))) {
    AppendLog(session, *text);
  }
}

void OnQuestCompleteQuest(SessionContext& session, const Json& body) {
  if (body.Size() < kCompleteQuestElements || !ReadsAsNumber(body.At(0))) return;
  // The plain number 3 means the quest was handed in. lastActionOk is set only on that path and is
  // never cleared here.
  if (ReplyNumberIs(body.At(0), kQuestCompleted)) {
    AppendLog(session, "[任务]完成任务");
    session.runState.lastActionOk = 1;
  } else {
    // Any other number is logged with its own text appended.
    AppendLog(session, "[任务]完成任务失败" + body.At(0).AsString());
  }
}

}  // namespace yz
