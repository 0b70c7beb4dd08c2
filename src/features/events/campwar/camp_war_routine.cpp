// One pass of the camp war: wait out the cooldown, check the window, enter
// the scene, buy buff, then wait for the joined battle's result or join the
// next battle.

#include "engine/formation.h"
#include "features/events/campwar/camp_war.h"
#include "features/events/campwar/camp_war_internal.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"

namespace yz {
namespace {

// With joined clear, the cooldown countdown is set to 8 seconds while the pass runs its waits.
constexpr int32_t kPassCountdown = 8;
constexpr int kCampWarFormationPlan = 3;
// The buff level at which both buying loops stop.
constexpr int32_t kBuffWanted = 50;
// The pause before each purchase. WaitPumping keeps handling replies, so buffLevel and the
// player's resources are current at the next check.
constexpr int kBuyStepMs = 200;
constexpr int32_t kUnansweredJoins = 2;  // above this many, enter the scene again

// One kind of purchase: at most rounds requests, each sending kind, while the PlayerRecord member
// that resource points to stays above above.
struct BuffLoop {
  int rounds;
  int32_t kind;
  int32_t PlayerRecord::*resource;
  int32_t above;  // the resource must stay above this
};
// The skill loop buys up to 30 times while skillPoints exceeds 50; the ingot loop buys up to 20
// times while ingot exceeds 10.
constexpr BuffLoop kSkillBuff = {30, 17, &PlayerRecord::skillPoints, 50};
constexpr BuffLoop kIngotBuff = {20, 16, &PlayerRecord::ingot, 10};

enum class Step { GoOn, Stop };

// False when a login replaced the session.
bool BuyBuff(SessionContext& session, const BuffLoop& loop, const SessionWatch& watch) {
  for (int round = 0; round < loop.rounds; ++round) {
    // Both limits are checked again each round: with skillPoints 51 a purchase goes out, with 50
    // the loop ends.
    if (session.player.*loop.resource <= loop.above || session.runState.campWarState.buffLevel >= kBuffWanted) break;
    WaitPumping(kBuyStepMs);
    if (watch.Ended()) return false;
    RequestHeroesWarBuyBuff(session, loop.kind);
    if (watch.Ended()) return false;
  }
  return true;
}

// lastActionOk is cleared before the open request, and the scene is judged by inScene as the open
// reply left it during the request's wait.
Step EnterScene(SessionContext& session, const SessionWatch& watch) {
  session.runState.lastActionOk = 0;
  RequestHeroesWarOpenHeroesWar(session);
  if (watch.Ended()) return Step::Stop;
  if (session.runState.campWarState.inScene != 0) return Step::GoOn;
  AppendLog(session, "[阵营]进入场景失败");
  return Step::Stop;
}

// Enters the scene when needed, switches the formation once per war, then refreshes the buff level
// and buys buff up to kBuffWanted.
Step Prepare(SessionContext& session, const SessionWatch& watch) {
  CampWarState& war = session.runState.campWarState;
  if (war.inScene == 0) {
    AppendLog(session, "[阵营]进入场景");
    if (EnterScene(session, watch) == Step::Stop) return Step::Stop;
  }
  if (war.formationDone == 0) {
    // Set before the switch, so the switch is tried only once until a war-open or war-end notice
    // clears the flag, even when the session ends during it.
    war.formationDone = 1;
    AppendLog(session, "[阵营]检查是否需要换阵");
    SwitchFormation(session, kCampWarFormationPlan);
    if (watch.Ended()) return Step::Stop;
    AppendLog(session, "[阵营]检查换阵完毕");
  }
  const AutoPlaySettings& settings = session.settings;
  // The level is refreshed only when an inspire option is on and the known level is below 50;
  // skill purchases run before ingot purchases.
  if ((settings.campWarInsightInspire || settings.campWarIngotInspire) && war.buffLevel < kBuffWanted) {
    AppendLog(session, "[阵营]查看群英战士气");
    RequestHeroesWarGetBuff(session);
    if (watch.Ended()) return Step::Stop;
    if (settings.campWarInsightInspire && !BuyBuff(session, kSkillBuff, watch)) return Step::Stop;
    if (settings.campWarIngotInspire && !BuyBuff(session, kIngotBuff, watch)) return Step::Stop;
  }
  return Step::GoOn;
}

}  // namespace

// A pass runs only with the auto option on and the cooldown countdown at exactly 0; -1 or any
// positive value skips it.
void RunCampWar(SessionContext& session) {
  int32_t& countdown = session.countdowns[campWarCooldown];
  if (!session.settings.autoCampWar || countdown != 0) return;
  const SessionWatch watch;
  CampWarState& war = session.runState.campWarState;
  if (war.joined == 0) {
    camp_war::AskCooldown(session);
    // The cooldown reply, handled during the request's wait, sets the countdown; a positive value
    // ends the pass.
    if (watch.Ended() || countdown > 0) return;
    // Keeps a pass called inside this one's waits out.
    countdown = kPassCountdown;
  }
  // A window that has ended, or a windowEnd still 0 because none is known, sends a fresh open-time
  // request; its reply sets the next countdown.
  if (war.windowEnd < session.connection.serverTime) {
    session.flags.inTimedEvent = 0;
    AppendLog(session, "[阵营]重新确认时间");
    RequestHeroesWarGetHeroesOpenTime(session);
    return;
  }
  if (Prepare(session, watch) == Step::Stop) return;
  session.flags.inTimedEvent = 1;
  // A successful join or a win left joined set, so this pass only waits up to 40 seconds for the
  // outcome and clears joined; the following pass asks for the cooldown and joins again.
  if (war.joined != 0) {
    countdown = camp_war::kBattleCountdown;
    war.joined = 0;
    return;
  }
  if (war.battlesSinceResult > 0) {
    RequestHeroesWarGetWarResult(session);
    if (watch.Ended()) return;
  }
  // Three or more joins still without a result mean the scene is entered again before the next
  // join.
  if (war.battlesSinceResult > kUnansweredJoins) {
    AppendLog(session, "[阵营]超时，重新进入场景");
    if (EnterScene(session, watch) == Step::Stop) return;
  }
  AppendLog(session, "[阵营]查看列表并加入战斗");
  // Both player lists are fetched, for camp values 3 and 4, before the join request.
  RequestHeroesWarGetHeroesPlayer(session, 3);
  if (watch.Ended()) return;
  RequestHeroesWarGetHeroesPlayer(session, 4);
  if (watch.Ended()) return;
  RequestHeroesWarJoinHeroesWar(session);
}

namespace {

// clang-format off
constexpr ActionRow kHeroesWarActions[] = {
    {"buy_buff", OnHeroesWarBuyBuff},
    {"exit_heroes_war", OnHeroesWarExitHeroesWar},
    {"finish_war", OnHeroesWarFinishWar},
    {"get_buff", OnHeroesWarGetBuff},
    {"get_heroes_open_time", OnHeroesWarGetHeroesOpenTime},
    {"get_heroes_player", OnHeroesWarGetHeroesPlayer},
    {"get_robot_status", OnHeroesWarGetRobotStatus},
    {"get_war_result", OnHeroesWarGetWarResult},
    {"join_heroes_war", OnHeroesWarJoinHeroesWar},
    {"notify", OnHeroesWarNotify},
    {"notify_heroes_result", OnHeroesWarNotifyHeroesResult},
    {"notify_report", OnHeroesWarNotifyReport},
    {"open_heroes_war", OnHeroesWarOpenHeroesWar},
};
// clang-format on

}  // namespace

void DispatchHeroesWarReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kHeroesWarActions, session, actionName, body);
}

// The post-login request fetches the open time, so the window is known before the first pass.
void RegisterCampWar() {
  RegisterReplyDispatcher("Mod_HeroesWar_Base", DispatchHeroesWarReply);
  RegisterRoutine("RunCampWar", RunCampWar);
  RegisterPostLoginRequest("RequestHeroesWarGetHeroesOpenTime", [](SessionContext& session, std::optional<int32_t>) {
    RequestHeroesWarGetHeroesOpenTime(session);
  });
}

}  // namespace yz
