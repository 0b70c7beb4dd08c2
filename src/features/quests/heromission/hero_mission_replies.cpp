// The hero-mission sweep's replies and pushes: its start, its war reports
// and its end, each end followed by the stop request.

#include <string>

#include "engine/settings_window/game_tables.h"
#include "features/quests/heromission/hero_mission.h"
#include "features/quests/sweep/sweep_reports.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr std::size_t kStartElements = 2;
constexpr std::size_t kNotifyElements = 4;
constexpr std::size_t kContinueElements = 4;
constexpr std::size_t kContinueRunning = 3;
// Drops of this item type are shown.
constexpr int32_t kShownDropType = 1;

// Where a war report's values stand. The decoder keeps one list per record
// level, so elements 1 and 2 both hold the report record followed by the
// reward record, and a record's two pair lists are one list.
constexpr std::size_t kRecords = 1;
constexpr std::size_t kRewardRecords = 2;
constexpr std::size_t kFreeBagSlots = 3;
constexpr std::size_t kReportRecord = 0;
constexpr std::size_t kRewardRecord = 1;
struct Report {
  static constexpr std::size_t experience = 0;
};
struct Reward {
  static constexpr std::size_t mission = 0, coins = 1, ingots = 2, points = 3, drops = 4, blessing = 6;
};

// Statuses that end the sweep: no time is left and nothing runs any more.
constexpr StatusText kStartEnds[] = {
    {"HeroMission.BAG_FULL", "[副本]背包已满！停止扫荡！"},
    {"HeroMission.NO_MISSION", "[副本]扫荡失败，副本不存在"},
    {"HeroMission.NOT_ENOUGH_POWER", "[副本]扫荡失败，体力不足"},
};
constexpr StatusText kNotifyEnds[] = {
    {"HeroMission.BAG_FULL", "[副本]背包已满！"},
    {"HeroMission.FINISH", "[副本]扫荡结束"},
    {"HeroMission.NO_MISSION", "[副本]扫荡失败，NO MISSION"},
    {"HeroMission.NOT_ENOUGH_POWER", "[副本]体力不足，停止扫荡"},
};

void EndSweep(SessionContext& session, std::string_view text) {
  session.countdowns[warCooldown] = 0;
  session.flags.busy = 0;
  AppendLog(session, std::string(text));
}

// The three records a war report is read from.
struct WarReport {
  explicit WarReport(const Json& body)
      : report(body.At(kRecords).At(kReportRecord)),
        swept(body.At(kRecords).At(kRewardRecord)),
        reward(body.At(kRewardRecords).At(kRewardRecord)),
        freeBagSlots(body.At(kFreeBagSlots)) {}

  bool Fits() const {
    return PairsReadAsNumbers(report.At(Report::experience)) && PairsReadAsNumbers(swept.At(Reward::drops)) &&
           PositionsReadAsNumbers(swept, {Reward::mission}) &&
           PositionsReadAsNumbers(reward, {Reward::coins, Reward::ingots, Reward::points, Reward::blessing});
  }

  void Log(const SessionContext& session) const {
    AppendLog(session, "[副本]扫荡副本:" + MissionName(swept.At(Reward::mission).AsInt32()) +
                           ",剩余背包空格:" + ReportNumber(freeBagSlots));
    const std::string experience = ExperienceText(session, report.At(Report::experience));
    if (!experience.empty()) AppendLog(session, "[副本]" + experience);

    const Json drops = swept.At(Reward::drops);
    std::string shown;
    for (std::size_t i = 0; i < drops.Size(); ++i) {
      const int32_t item = drops.At(i).At(0).AsInt32();
      if (ItemTypeId(item) == kShownDropType) shown += DropText(item);
    }
    if (!shown.empty()) AppendLog(session, "[副本]掉落物品：" + shown);

    std::string rewards = "[副本]副本奖励:铜钱+" + ReportNumber(reward.At(Reward::coins)) + ";阅历+" +
                          ReportNumber(reward.At(Reward::points)) + ";";
    if (ReplyNumberAbove0(reward.At(Reward::ingots))) {
      rewards += "元宝+" + ReportNumber(reward.At(Reward::ingots)) + ";";
    }
    if (ReplyNumberAbove0(reward.At(Reward::blessing))) {
      rewards += "祝福:铜钱+" + ReportNumber(reward.At(Reward::blessing)) + "%;";
    }
    AppendLog(session, rewards);
  }

  Json report;
  Json swept;  // the reward record as element 1 holds it: mission and drops
  Json reward;
  Json freeBagSlots;
};

}  // namespace

void OnHeroMissionStartPractice(SessionContext& session, const Json& body) {
  if (body.Size() < kStartElements || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "HeroMission.SUCCESS")) {
    session.countdowns[warCooldown] = body.At(1).AsInt32();
    session.flags.busy = 1;
    AppendLog(session, "[副本]开始扫荡");
    return;
  }
  if (const std::optional<std::string_view> text = TextForStatus(kStartEnds, status)) {
    EndSweep(session, *text);
  } else {
    // A refusal of another kind says nothing of a sweep already running.
    AppendLog(session, "[副本]扫荡失败" + StatusNumberText(status));
  }
  // Sent from inside the wait that delivered the reply: it takes the
  // session's one awaited action over.
  RequestHeroMissionStopPractice(session);
}

void OnHeroMissionNotify(SessionContext& session, const Json& body) {
  if (body.Size() < kNotifyElements || !PositionsReadAsNumbers(body, {0, kFreeBagSlots})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "HeroMission.NEW_WAR_REPORT")) {
    const WarReport report(body);
    if (report.Fits()) report.Log(session);
    return;
  }
  if (const std::optional<std::string_view> text = TextForStatus(kNotifyEnds, status)) {
    EndSweep(session, *text);
    RequestHeroMissionStopPractice(session);
    return;
  }
  AppendLog(session, "[副本]扫荡信息" + StatusNumberText(status));
}

void OnHeroMissionGetContinuePracticeInfo(SessionContext& session, const Json& body) {
  if (body.Size() < kContinueElements) return;
  // Only a running sweep is told; 0 does not say that it ended.
  if (ReplyNumberAbove0(body.At(kContinueRunning))) session.flags.busy = 1;
}

void OnHeroMissionQuickly(SessionContext&, const Json&) {}

}  // namespace yz
