// Replies and pushes of a main-line sweep, and the notice of a player's
// sweep status.

#include <string>

#include "features/quests/sweep/sweep.h"
#include "features/quests/sweep/sweep_reports.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// Minimum element counts a body must have before any position is read; a shorter body is ignored
// whole.
constexpr std::size_t kStartElements = 3;
constexpr std::size_t kQuicklyElements = 2;
constexpr std::size_t kNotifyElements = 5;
constexpr std::size_t kContinueElements = 8;
// Position in the continue-practice reply whose number above 0 marks a running sweep.
constexpr std::size_t kContinueRunning = 7;
constexpr std::size_t kStatusNoticeElements = 2;

// Positions in a notify push.
constexpr std::size_t kRoundReports = 1;
constexpr std::size_t kRatingReports = 2;
// Checked as a number on every notify push, whatever its status.
constexpr std::size_t kSecondsLeft = 3;

// A round report: round, (unused), battles left, experience, drops.
struct RoundReport {
  // Positions inside each round report; position 1 is never read.
  static constexpr std::size_t round = 0, battlesLeft = 2, experience = 3, drops = 4;
};
// A rating report: coins, ingots, 阅历 points, experience, drops, blessing.
struct RatingReport {
  static constexpr std::size_t coins = 0, ingots = 1, points = 2, experience = 3, drops = 4, blessing = 5;
};

// A sweep's status notice: 0 ended, 1 running.
constexpr int64_t kSweepEnded = 0;
constexpr int64_t kSweepRunning = 1;

// Action names route to handlers through DispatchByAction. get_practice_info and get_state are
// taken and change nothing.
constexpr ActionRow kMissionPracticeActions[] = {
    {"get_continue_practice_info", OnMissionPracticeGetContinuePracticeInfo},
    {"get_practice_info", OnMissionPracticeGetPracticeInfo},
    {"get_state", OnMissionPracticeGetState},
    {"notify", OnMissionPracticeNotify},
    {"quickly", OnMissionPracticeQuickly},
    {"start_practice", OnMissionPracticeStartPractice},
};

// A refused start; every one but "already sweeping" leaves no sweep running.
constexpr StatusText kStartRefusals[] = {
    {"MissionPractice.NOT_ENOUGH_POWER", "[扫荡]体力不足，无法扫荡"},
    {"MissionPractice.BAG_FULL", "[扫荡]背包满了，无法扫荡"},
    {"MissionPractice.IN_PRACTICE", "[扫荡]扫荡中"},
    {"MissionPractice.NOT_ENOUGH_INGOT", "[扫荡]元宝不足"},
};

// An empty report passes. Otherwise it must be an array whose listed positions read as numbers and
// whose experience and drops entries read as pairs of numbers.
bool ReportFits(const Json& report, std::initializer_list<std::size_t> numbers, std::size_t experience,
                std::size_t drops) {
  return (report.IsEmpty() || report.IsArray()) && PositionsReadAsNumbers(report, numbers) &&
         PairsReadAsNumbers(report.At(experience)) && PairsReadAsNumbers(report.At(drops));
}

// Whether every report of a list has the layout its lines read.
bool ReportsFit(const Json& reports, std::initializer_list<std::size_t> numbers, std::size_t experience,
                std::size_t drops) {
  // An empty list passes with nothing to log. A single report of the wrong layout rejects the
  // whole push, so none of its lines are logged.
  if (!reports.IsEmpty() && !reports.IsArray()) return false;
  for (std::size_t i = 0; i < reports.Size(); ++i) {
    if (!ReportFits(reports.At(i), numbers, experience, drops)) return false;
  }
  return true;
}

void LogDrops(const SessionContext& session, const Json& drops) {
  std::string text = "掉落物品：";
  // Each drop's first number goes to DropText, and the texts are joined without a separator into
  // one log line.
  for (std::size_t i = 0; i < drops.Size(); ++i) text += DropText(drops.At(i).At(0).AsInt32());
  AppendLog(session, "[扫荡]" + text);
}

void LogRoundReports(const SessionContext& session, const Json& reports) {
  for (std::size_t i = 0; i < reports.Size(); ++i) {
    const Json report = reports.At(i);
    AppendLog(session, "[扫荡]第" + ReportNumber(report.At(RoundReport::round)) +
                           "轮扫荡,剩余:" + ReportNumber(report.At(RoundReport::battlesLeft)) + "场");
    // Where the drops came, the decoder's one list per level holds the
    // experience pairs and the drops alike; both lines show what it holds.
    const Json experience = report.At(RoundReport::experience);
    // An empty experience list writes no line; the round line above is still written.
    if (experience.Size() > 0) AppendLog(session, "[扫荡]" + ExperienceText(session, experience));
    const Json drops = report.At(RoundReport::drops);
    if (drops.Size() > 0) LogDrops(session, drops);
  }
}

void LogRatingReports(const SessionContext& session, const Json& reports) {
  for (std::size_t i = 0; i < reports.Size(); ++i) {
    const Json report = reports.At(i);
    AppendLog(session, "[扫荡]扫荡副本评价奖励," + ExperienceText(session, report.At(RatingReport::experience)));
    const Json drops = report.At(RatingReport::drops);
    if (drops.Size() > 0) LogDrops(session, drops);
    std::string rewards = "副本奖励:铜钱+" + ReportNumber(report.At(RatingReport::coins)) + ";阅历+" +
                          ReportNumber(report.At(RatingReport::points)) + ";";
    // The blessing is shown only beside ingots.
    if (report.At(RatingReport::ingots).AsInt32() > 0) {
      rewards += "元宝+" + ReportNumber(report.At(RatingReport::ingots)) + ";祝福:铜钱+" +
                 ReportNumber(report.At(RatingReport::blessing)) + "%;";
    }
    AppendLog(session, "[扫荡]" + rewards);
  }
}

}  // namespace

void DispatchMissionPracticeReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kMissionPracticeActions, session, actionName, body);
}

void OnMissionPracticeGetPracticeInfo(SessionContext&, const Json&) {}
void OnMissionPracticeGetState(SessionContext&, const Json&) {}

// On success, position 1 becomes the countdown in warCooldown and busy is set. RunMainLineSweep
// won't start again while the countdown is above 0, and RoutineGate keeps quests waiting while
// busy is set.
void OnMissionPracticeStartPractice(SessionContext& session, const Json& body) {
  if (body.Size() < kStartElements || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "MissionPractice.SUCCESS")) {
    session.countdowns[warCooldown] = body.At(1).AsInt32();
    session.flags.busy = 1;
    AppendLog(session, "[扫荡]开始扫荡");
    return;
  }
  // "Already sweeping" keeps busy at 1 because a sweep is still running; every other refusal
  // clears it.
  session.flags.busy = StatusIs(status, "MissionPractice.IN_PRACTICE") ? 1 : 0;
  const std::optional<std::string_view> text = TextForStatus(kStartRefusals, status);
  // A status outside kStartRefusals gets the general failure line with its number.
  AppendLog(session, text ? std::string(*text) : "[扫荡]扫荡失败" + StatusNumberText(status));
}

// A failed speed-up only logs and leaves the countdown as it was.
void OnMissionPracticeQuickly(SessionContext& session, const Json& body) {
  if (body.Size() < kQuicklyElements || !PositionsReadAsNumbers(body, {0, 1})) return;
  if (StatusIs(body.At(0), "MissionPractice.SUCCESS")) {
    session.countdowns[warCooldown] = body.At(1).AsInt32();
  } else {
    AppendLog(session, "[扫荡]加速失败" + StatusNumberText(body.At(0)));
  }
}

void OnMissionPracticeGetContinuePracticeInfo(SessionContext& session, const Json& body) {
  // Needs 8 elements with position 7 numeric; otherwise the reply changes nothing.
  if (body.Size() < kContinueElements || !PositionsReadAsNumbers(body, {kContinueRunning})) return;
  // Only a running sweep is told; 0 does not say that it ended.
  if (ReplyNumberAbove0(body.At(kContinueRunning))) session.flags.busy = 1;
}

void OnMissionPracticeNotify(SessionContext& session, const Json& body) {
  if (body.Size() < kNotifyElements || !PositionsReadAsNumbers(body, {0, kSecondsLeft})) return;
  const Json status = body.At(0);
  // A full bag ends the sweep for the routines: countdown 0 and busy 0 let the main-line sweep and
  // quests run again.
  if (StatusIs(status, "MissionPractice.BAG_FULL")) {
    AppendLog(session, "[扫荡]背包已满！");
    session.countdowns[warCooldown] = 0;
    session.flags.busy = 0;
  } else if (StatusIs(status, "MissionPractice.NEW_WAR_REPORT")) {
    const Json reports = body.At(kRoundReports);
    using R = RoundReport;
    // A push whose reports fail the layout check is dropped silently.
    if (!ReportsFit(reports, {R::round, R::battlesLeft}, R::experience, R::drops)) return;
    LogRoundReports(session, reports);
  } else if (StatusIs(status, "MissionPractice.RANK_REPORT")) {
    const Json reports = body.At(kRatingReports);
    using R = RatingReport;
    if (!ReportsFit(reports, {R::coins, R::ingots, R::points, R::blessing}, R::experience, R::drops)) return;
    LogRatingReports(session, reports);
  } else if (StatusIs(status, "MissionPractice.UPDATE_TIME")) {
    // Only this status moves the countdown; the other statuses leave position 3 unread after the
    // check.
    session.countdowns[warCooldown] = body.At(kSecondsLeft).AsInt32();
  } else {
    AppendLog(session, "[扫荡]扫荡信息" + StatusNumberText(status));
  }
}

void OnNotifyNotifyPlayerMissionPracticeStatus(SessionContext& session, const Json& body) {
  if (body.Size() < kStatusNoticeElements || !PositionsReadAsNumbers(body, {0, 1})) return;
  // Notices about other players' sweeps are ignored.
  if (!ReplyNumberIs(body.At(0), session.player.playerId)) return;
  if (ReplyNumberIs(body.At(1), kSweepEnded)) {
    session.flags.busy = 0;
    // Sent from inside whatever wait delivered the notice: it takes the
    // session's one awaited action over.
    RequestMissionPracticeStopPractice(session);
  } else if (ReplyNumberIs(body.At(1), kSweepRunning)) {
    session.flags.busy = 1;
  }
}

}  // namespace yz
