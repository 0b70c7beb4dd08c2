// The zodiac's routine, its request builders and its replies.

#include "features/events/zodiac/zodiac.h"

#include "engine/formation.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/requests.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// SendRequestRow picks rows of kZodiacRequests by these values, so the enum and the table must
// keep the same order.
enum class ZodiacRequest { Info, Challenge };
// In the order of ZodiacRequest.
constexpr RequestRow kZodiacRequests[] = {
    {"Mod_Zodiac_Base", "zodiac_info", 3},
    {"Mod_Zodiac_Base", "challenge", 3},
};

// DispatchZodiacReply matches the reply's action name against these rows.
constexpr ActionRow kZodiacActions[] = {
    {"challenge", OnZodiacChallenge},
    {"zodiac_info", OnZodiacZodiacInfo},
};

// RunZodiac also needs the player's level to reach zodiacRequiredLevel from the info reply.
constexpr int32_t kLowestLevel = 90;
// The same cooldown kind is asked for in RunZodiac and after a CD_TIME reply.
constexpr int32_t kZodiacCooldownKind = 20;
constexpr int kFormationPlan = 12;
// An info reply needs at least 7 values, and the required level is read from index 4.
constexpr std::size_t kInfoValues = 7;
constexpr std::size_t kRequiredLevelValue = 4;
constexpr std::size_t kChallengeValues = 6;

enum class Effect { ClearDefeats, CountDefeat, None, SwitchOff, AskCooldown };
struct ChallengeOutcome {
  StatusText line;
  Effect effect;
};
// The rows are tried in order and the first status that matches wins. TOP_HEAVEN and the level
// failure share their text and have no effect.
constexpr ChallengeOutcome kChallengeOutcomes[] = {
    {{"Zodiac.SUCCESS", "[生肖]挑战成功"}, Effect::ClearDefeats},
    {{"Zodiac.FAIL", "[生肖]挑战战败"}, Effect::CountDefeat},
    {{"Zodiac.TOP_HEAVEN", "[生肖]挑战失败，等级不足"}, Effect::None},
    {{"Zodiac.NOT_ENOUGTH_PLAYER_LEVEL", "[生肖]挑战失败，等级不足"}, Effect::None},
    {{"Zodiac.BAG_FULL", "生肖挑战失败，背包空间不足"}, Effect::SwitchOff},
    {{"Zodiac.CD_TIME", "[生肖]挑战时间未到"}, Effect::AskCooldown},
};

}  // namespace

int RequestZodiacZodiacInfo(SessionContext& session) {
  return SendRequestRow(session, kZodiacRequests, ZodiacRequest::Info);
}
int RequestZodiacChallenge(SessionContext& session) {
  return SendRequestRow(session, kZodiacRequests, ZodiacRequest::Challenge);
}

void OnZodiacZodiacInfo(SessionContext& session, const Json& body) {
  // A short reply, or one whose value is not a number, leaves the required level unchanged.
  if (body.Size() < kInfoValues || !ReadsAsNumber(body.At(kRequiredLevelValue))) return;
  session.runState.zodiacRequiredLevel = body.At(kRequiredLevelValue).AsInt32();
}

void OnZodiacChallenge(SessionContext& session, const Json& body) {
  // The status is taken from index 0 of a reply with at least 6 values.
  if (body.Size() < kChallengeValues || !ReadsAsNumber(body.At(0))) return;
  const Json status = body.At(0);
  for (const ChallengeOutcome& outcome : kChallengeOutcomes) {
    if (!StatusIs(status, outcome.line.status)) continue;
    AppendLog(session, outcome.line.text);
    switch (outcome.effect) {
      case Effect::ClearDefeats:
        session.counters.zodiacDefeats = 0;
        break;
      case Effect::CountDefeat:
        ++session.counters.zodiacDefeats;
        break;
      case Effect::None:
        break;
      case Effect::SwitchOff:
        // In memory only: the next login reads the setting from its file.
        session.settings.autoZodiac = false;
        AppendLog(session, "[生肖]【取消】自动十二生肖");
        break;
      case Effect::AskCooldown:
        RequestPlayerGetPlayerWarCdTime(session, kZodiacCooldownKind);
        break;
    }
    return;
  }
  // A status found in no row is logged with its number.
  AppendLog(session, "[生肖]挑战异常" + StatusNumberText(status));
}

void DispatchZodiacReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kZodiacActions, session, actionName, body);
}

void RunZodiac(SessionContext& session) {
  if (session.player.level < kLowestLevel || !session.settings.autoZodiac || session.flags.busy != 0) return;
  // Defeats count up on FAIL and return to 0 on SUCCESS. With a limit of 3, a challenge still runs
  // at 3 defeats, and only after the fourth defeat in a row do passes stop.
  if (session.counters.zodiacDefeats > session.settings.zodiacDefeatLimit) return;
  if (session.countdowns[zodiacCooldown] != 0) return;
  const SessionWatch watch;
  RequestZodiacZodiacInfo(session);
  // The required level compared here is the one the info reply stored during the wait.
  if (watch.Ended() || session.player.level < session.runState.zodiacRequiredLevel) return;
  RequestPlayerGetPlayerWarCdTime(session, kZodiacCooldownKind);
  // The cooldown reply may set the countdown during the wait; a non-zero value ends the run before
  // the formation switch.
  if (watch.Ended() || session.countdowns[zodiacCooldown] != 0) return;
  // Formation plan 12 is put in place before every challenge.
  SwitchFormation(session, kFormationPlan);
  if (watch.Ended()) return;
  RequestZodiacChallenge(session);
}

// Registers both the scheduled routine and the dispatcher for Mod_Zodiac_Base replies.
void RegisterZodiac() {
  RegisterRoutine("RunZodiac", RunZodiac);
  RegisterReplyDispatcher("Mod_Zodiac_Base", DispatchZodiacReply);
}

}  // namespace yz
