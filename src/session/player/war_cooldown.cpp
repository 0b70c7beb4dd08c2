// The fight cooldown answer and the camp salary claim.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "session/log.h"
#include "session/player/player_handlers.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr int32_t kCampWarKind = 23;
// The camp war is asked again a little after the server's cooldown ends.
constexpr int64_t kCampWarMargin = 2;

struct CooldownKind {
  int32_t kind;
  CountdownSlot slot;
};
// Maps runState.warCdKind to the clock that also receives the answer. Kinds not listed here have
// no row.
constexpr CooldownKind kCooldownKinds[] = {
    {13, missionWarCooldown}, {17, peachCooldown}, {19, towerCooldown}, {20, zodiacCooldown}, {23, campWarCooldown},
};

// An unlisted kind falls back to missionWarCooldown, the same clock kind 13 uses.
CountdownSlot SlotOfKind(int32_t kind) {
  for (const CooldownKind& row : kCooldownKinds) {
    if (row.kind == kind) return row.slot;
  }
  return missionWarCooldown;
}

struct SalaryOutcome {
  const char* status;
  const char* text;
  bool appendAmount;
  bool clearsPending;
};
// The statuses are tested in this order and the first match decides the line. Only success and
// already-claimed clear campSalaryPending; the two failures leave it set.
constexpr SalaryOutcome kSalaryOutcomes[] = {
    {"Player.ACTION_SUCCESS", "[奖励]领取工资:", true, true},
    {"Player.ALREADY_GET", "[奖励]领取工资失败,已接领取过", false, true},
    {"Player.NOT_JOIN_CAMP", "[奖励]领取工资失败,未到等级", false, false},
    {"Player.ACTION_FAILED", "[奖励]领取工资失败", false, false},
};

}  // namespace

// The seconds always go to warCooldown and to the kind's own clock. For kind 23 the camp clock
// then gains the margin, so 10 becomes 12. A zero or negative value is left as it is, and the sum
// is clamped to INT32_MAX.
void OnPlayerGetPlayerWarCdTime(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  const int32_t seconds = body.At(0).AsInt32();
  const int32_t kind = session.runState.warCdKind;
  session.countdowns[warCooldown] = seconds;
  session.countdowns[SlotOfKind(kind)] = seconds;
  if (kind != kCampWarKind) return;
  int32_t& camp = session.countdowns[campWarCooldown];
  if (camp > 0) {
    camp = static_cast<int32_t>(std::min<int64_t>(int64_t{camp} + kCampWarMargin, std::numeric_limits<int32_t>::max()));
  }
  AppendLog(session, "[阵营]" + std::to_string(camp) + "秒后继续");
}

void OnPlayerGetPlayerCampSalary(SessionContext& session, const Json& body) {
  // Both positions must read as numbers, even for outcomes that never use the amount.
  if (body.Size() < 2 || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json code = body.At(0);
  for (const SalaryOutcome& outcome : kSalaryOutcomes) {
    if (!StatusIs(code, outcome.status)) continue;
    std::string line = outcome.text;
    if (outcome.appendAmount) line += std::to_string(body.At(1).AsInt32());
    AppendLog(session, line);
    if (outcome.clearsPending) session.flags.campSalaryPending = 0;
    return;
  }
  // A status matching no row is logged with its number and leaves the pending flag untouched.
  AppendLog(session, "[奖励]领取工资失败," + std::to_string(code.AsInt64()));
}

}  // namespace yz
