#include "features/daily/research/research.h"

#include <string>

#include "platform/pump.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/reply_records.h"

namespace yz {
namespace {

constexpr int32_t kLeastSkillPoints = 20;
constexpr int kPauseAfterUpgradeMs = 500;
constexpr RequestRow kUpgradeRequest = {"Mod_Research_Base", "research_upgrade", 3};

constexpr std::size_t kListMinValues = 4;
constexpr std::size_t kEntriesElement = 0;
constexpr std::size_t kListSkillPointsElement = 1;

constexpr NumberColumn<ResearchEntry> kListColumns[] = {
    {0, &ResearchEntry::entryValue0}, {1, &ResearchEntry::researchId},    {2, &ResearchEntry::entryValue2},
    {3, &ResearchEntry::entryValue3}, {4, &ResearchEntry::requiredLevel}, {5, &ResearchEntry::upgradable},
    {6, &ResearchEntry::cost},        {7, &ResearchEntry::entryValue7},
};

// The upgrade reply: a status that is not read, then ten numbers. It names
// the research at element 2 and carries its new values and the skill points
// left.
constexpr std::size_t kUpgradeMinValues = 11;
constexpr std::size_t kUpgradedIdElement = 2;
constexpr std::size_t kUpgradeSkillPointsElement = 8;
constexpr NumberColumn<ResearchEntry> kUpgradeColumns[] = {
    {3, &ResearchEntry::entryValue2}, {4, &ResearchEntry::entryValue3}, {5, &ResearchEntry::requiredLevel},
    {6, &ResearchEntry::entryValue7}, {7, &ResearchEntry::cost},
};

constexpr ActionRow kResearchActions[] = {
    {"research_list", OnResearchResearchList},
    {"research_upgrade", OnResearchResearchUpgrade},
};

bool CanUpgrade(const ResearchEntry& entry, const PlayerRecord& player) {
  return entry.upgradable == 1 && entry.requiredLevel <= player.level && entry.cost <= player.skillPoints;
}

}  // namespace

int RequestResearchResearchUpgrade(SessionContext& session, int32_t researchId) {
  return SendRequestRow(session, kUpgradeRequest, ArgumentText().Number(researchId));
}

void RunResearchUpgrade(SessionContext& session) {
  if (session.player.skillPoints < kLeastSkillPoints || !session.settings.autoResearch) return;
  const SessionWatch watch;
  const std::size_t listed = session.researchEntries.size();
  // The level and the skill points are read anew for every research: an
  // upgrade's reply tells how many points are left for the next one.
  for (std::size_t i = 0; i < listed; ++i) {
    if (i >= session.researchEntries.size()) return;
    const ResearchEntry entry = session.researchEntries[i];
    if (!CanUpgrade(entry, session.player)) continue;
    AppendLog(session, "[奇术]升级:" + entry.name);
    RequestResearchResearchUpgrade(session, entry.researchId);
    if (watch.Ended()) return;
    WaitPumping(kPauseAfterUpgradeMs);
    if (watch.Ended()) return;
  }
}

void OnResearchResearchList(SessionContext& session, const Json& body) {
  if (body.Size() < kListMinValues || !ReadsAsNumber(body.At(kListSkillPointsElement))) return;
  std::optional<std::vector<ResearchEntry>> entries =
      ReadRecords<ResearchEntry>(body.At(kEntriesElement), {kListColumns, {}});
  if (!entries) return;
  // Named by their own ids every time: a list of the same length may come in
  // another order.
  for (ResearchEntry& entry : *entries) entry.name = ResearchName(entry.researchId);
  session.player.skillPoints = body.At(kListSkillPointsElement).AsInt32();
  session.researchEntries = std::move(*entries);
}

void OnResearchResearchUpgrade(SessionContext& session, const Json& body) {
  if (body.Size() < kUpgradeMinValues) return;
  if (!PositionsReadAsNumbers(body, {kUpgradedIdElement, kUpgradeSkillPointsElement}) ||
      !EntryFits<ResearchEntry>(body, {kUpgradeColumns, {}})) {
    return;
  }
  // The reply carries no outcome of its own: every one is a success.
  AppendLog(session, "[奇术]奇术升级成功");
  session.player.skillPoints = body.At(kUpgradeSkillPointsElement).AsInt32();
  const Json upgraded = body.At(kUpgradedIdElement);
  for (ResearchEntry& entry : session.researchEntries) {
    if (ReplyNumberIs(upgraded, entry.researchId)) FillRecord<ResearchEntry>(entry, body, {kUpgradeColumns, {}});
  }
}

void DispatchResearchReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kResearchActions, session, actionName, body);
}

void RegisterResearch() {
  RegisterRoutine("RunResearchUpgrade", RunResearchUpgrade);
  RegisterReplyDispatcher("Mod_Research_Base", DispatchResearchReply);
}

}  // namespace yz
