// Replies of the fate module: the NPC row, hunt results, the temporary bag
// and the pick-up of fates.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/daily/fate/fate.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The least number of values each reply must hold before any of it is read.
constexpr std::size_t kFateNpcValues = 3;
constexpr std::size_t kAppointValues = 4;
constexpr std::size_t kDarkFateValues = 4;
constexpr std::size_t kPickupValues = 2;
// The state value in an NPC entry that marks the NPC as lit.
constexpr int32_t kLitNpc = 1;

constexpr ActionRow kFateActions[] = {
    {"appoint_fate_npc", OnFateAppointFateNpc}, {"get_bag_list", OnFateGetBagList},
    {"get_dark_fate", OnFateGetDarkFate},       {"get_fate_npc", OnFateGetFateNpc},
    {"get_scrap_amount", OnFateGetScrapAmount}, {"get_temp_fate", OnFateGetTempFate},
    {"pickup_fate", OnFatePickupFate},
};

// Labels for qualities 1 to 8, in that order; GetFateQualityLabel reads quality minus one.
constexpr std::string_view kQualityLabels[] = {"[厄运]", "[绿色]", "[蓝色]", "[紫色]",
                                               "[黄色]", "{普通}", "{碎片}", "{天命}"};

// Texts for known hunt failures; any other status falls back to the generic text passed to
// LogStatusOutcome.
constexpr StatusText kHuntFailures[] = {
    {"Fate.FULL_TEMP_BAG", "[猎命]猎命失败，背包满了"},
    {"Fate.NOT_ENOUGH_COIN", "[猎命]猎命失败，铜币不足"},
};
constexpr StatusText kDarkFateFailures[] = {{"Fate.FAILED", "[猎命]点亮列命兽失败"}};

// Only the temp id and fate id come from the reply; NameFate fills the name and quality from the
// game database.
constexpr NumberColumn<TempFateRecord> kTempFateNumbers[] = {
    {0, &TempFateRecord::tempId},
    {1, &TempFateRecord::fateId},
};

// Name and quality of a fate from its Fates row; a fate without a row has
// an empty name and quality 0. A quality written as text ("5") is its
// number.
void NameFate(TempFateRecord& fate) {
  // The Fates table is keyed by the fate id as text; the name is at 0 and the quality at 2.
  const Json row = G().gameDatabase.Table("Fates").Get(std::to_string(fate.fateId));
  fate.name = ReplyText(row.At(0));
  const Json quality = row.At(2);
  fate.quality = quality.IsNumber() || quality.IsString() ? quality.AsInt32() : 0;
}

// A named fate lands in the temporary bag and in the log.
void GainFate(SessionContext& session, int32_t tempId, int32_t fateId) {
  // The record is built and named before it is logged, so the log line carries the database name
  // and quality label.
  TempFateRecord fate;
  fate.tempId = tempId;
  fate.fateId = fateId;
  NameFate(fate);
  AppendLog(session, "[猎命]获得:" + fate.name + std::string(GetFateQualityLabel(fate.quality)));
  // Appended, not replaced, so the bag grows within a pass; RunFateHunting reads it by position
  // after each wait.
  session.runState.fateHunt.tempFates.push_back(std::move(fate));
}

}  // namespace

// Quality 8 gives "{天命}", while 0 or 9 gives "-".
std::string_view GetFateQualityLabel(int32_t quality) {
  if (quality < 1 || quality > static_cast<int32_t>(std::size(kQualityLabels))) return "-";
  return kQualityLabels[quality - 1];
}

// The flame total is at 1 and the NPC list at 2, with each entry holding an id and a state. From
// [[1,1],[3,1],[2,0]] the chosen NPC is 3. A malformed entry drops the reply and leaves both
// stored values unchanged.
void OnFateGetFateNpc(SessionContext& session, const Json& body) {
  if (body.Size() < kFateNpcValues || !PositionsReadAsNumbers(body, {1})) return;
  const Json npcs = body.At(2);
  // An empty value counts as no NPCs, so the first NPC is kept.
  if (!npcs.IsEmpty() && !npcs.IsArray()) return;
  int32_t chosen = kFirstFateNpc;
  for (std::size_t i = 0; i < npcs.Size(); ++i) {
    const Json npc = npcs.At(i);
    if (!PositionsReadAsNumbers(npc, {0, 1})) return;
    // The highest lit NPC, not the last one listed.
    if (ReplyNumberIs(npc.At(1), kLitNpc) && npc.At(0).AsInt32() > chosen) chosen = npc.At(0).AsInt32();
  }
  session.runState.fateHunt.fateFlameTotal = body.At(1).AsInt32();
  session.runState.fateHunt.fateNpcId = chosen;
}

// The fate id is at 1, the next NPC at 2, the temp id at 3 and the flame total at 4. A success
// with a fate id below 1 only logs the flame total already stored.
void OnFateAppointFateNpc(SessionContext& session, const Json& body) {
  if (body.Size() < kAppointValues || !PositionsReadAsNumbers(body, {0, 1, 2, 3, 4})) return;
  const Json status = body.At(0);
  FateHuntState& hunt = session.runState.fateHunt;
  DailyCounters& counters = session.counters;
  if (StatusIs(status, "Fate.SUCCESS")) {
    const int32_t fateId = body.At(1).AsInt32();
    if (fateId >= 1) {
      const int32_t nextNpc = body.At(2).AsInt32();
      // A next NPC of 0 falls back to the first NPC.
      hunt.fateNpcId = nextNpc == 0 ? kFirstFateNpc : nextNpc;
      hunt.fateFlameTotal = body.At(4).AsInt32();
      GainFate(session, body.At(3).AsInt32(), fateId);
    } else {
      AppendLog(session, "[猎命]获得:【火焰】共" + std::to_string(hunt.fateFlameTotal) + "个");
    }
    session.runState.lastActionOk = 1;
    // The day's count comes only with the login: count the hunts made
    // here, so that a pass does not hunt on, for coins, once they are spent.
    counters.fateHuntsLeft = std::max(0, counters.fateHuntsLeft - 1);
    return;
  }
  // Unlike the dark-fate reply, every failure clears lastActionOk; a coin shortage also zeroes the
  // hunts left, which stops RunFateHunting at its next check.
  LogStatusOutcome(session, kHuntFailures, status, "[猎命]猎命失败");
  session.runState.lastActionOk = 0;
  if (StatusIs(status, "Fate.NOT_ENOUGH_COIN")) counters.fateHuntsLeft = 0;
}

// The flame total at 3 is stored whatever the status. A success with a fate id sends the next hunt
// back to the first NPC; a failure leaves lastActionOk untouched.
void OnFateGetDarkFate(SessionContext& session, const Json& body) {
  if (body.Size() < kDarkFateValues || !PositionsReadAsNumbers(body, {0, 1, 2, 3})) return;
  const Json status = body.At(0);
  session.runState.fateHunt.fateFlameTotal = body.At(3).AsInt32();
  if (StatusIs(status, "Fate.SUCCESS")) {
    const int32_t fateId = body.At(1).AsInt32();
    if (fateId < 1) {
      AppendLog(session, "[猎命]获得:未知火焰命格");
    } else {
      session.runState.fateHunt.fateNpcId = kFirstFateNpc;
      GainFate(session, body.At(2).AsInt32(), fateId);
    }
    session.runState.lastActionOk = 1;
    return;
  }
  LogStatusOutcome(session, kDarkFateFailures, status, "[猎命]列命兽失败");
}

// The whole temporary bag is replaced by this list, and each fate is named first; an unreadable
// list keeps the old bag.
void OnFateGetTempFate(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  std::optional<std::vector<TempFateRecord>> fates = ReadRecords<TempFateRecord>(body.At(0), {kTempFateNumbers, {}});
  if (!fates) return;
  for (TempFateRecord& fate : *fates) NameFate(fate);
  session.runState.fateHunt.tempFates = std::move(*fates);
}

// The number of items picked up is the size of the list at 1; a status other than these two leaves
// lastActionOk as it was.
void OnFatePickupFate(SessionContext& session, const Json& body) {
  if (body.Size() < kPickupValues || !PositionsReadAsNumbers(body, {0})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "Fate.SUCCESS")) {
    AppendLog(session, "[猎命]拾取成功," + std::to_string(body.At(1).Size()) + "件");
    session.runState.lastActionOk = 1;
  } else if (StatusIs(status, "Fate.BAG_FULL")) {
    AppendLog(session, "[猎命]拾取失败,命格背包空间不足");
    session.runState.lastActionOk = 0;
  } else {
    AppendLog(session, "[猎命]拾取失败" + StatusNumberText(status));
  }
}

// Neither reply changes any state.
void OnFateGetBagList(SessionContext&, const Json&) {}
void OnFateGetScrapAmount(SessionContext&, const Json&) {}

// The action name selects the handler from kFateActions.
void DispatchFateReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kFateActions, session, actionName, body);
}

}  // namespace yz
