#include "session/login/login_sequence.h"

#include <QPointer>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/connection/game_connection.h"
#include "session/connection/session_hooks.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/login_page.h"
#include "session/main_surface.h"
#include "session/protocol/protocol.h"
#include "session/registry.h"
#include "session/requests.h"

namespace yz {
namespace {

// Panes of both status bars that show whose login runs.
constexpr int kPlayerNamePane = 1;
constexpr int kServerIdPane = 3;

// Logins from the page so far. Every one gets through: a login started
// while an earlier one waits (for its server, or in the rounds of a
// reconnect whose connections keep dropping) takes the session over, and the
// earlier one gives up when its wait ends. Until the session is replaced
// the count tells which login is the newest; after that, the session watch.
uint64_t g_pageLogins = 0;

// One step of the set-up after login: one of our own builders, or a step
// that a feature registered under its builder's name (skipped when the
// feature is not there).
struct SetupStep {
  const char* registered;
  void (*own)(SessionContext&);
  std::optional<int32_t> argument;
};

const SetupStep kFirstRequests[] = {
    {nullptr, [](SessionContext& s) { RequestPlayerServerTime(s); }, {}},
    {nullptr, [](SessionContext& s) { RequestPlayerGetPlayerInfo(s); }, {}},
    {nullptr, [](SessionContext& s) { RequestPlayerGetGameAssistantInfo(s); }, {}},
    {nullptr, [](SessionContext& s) { RequestRoleGetRoleList(s); }, {}},
    // The strongest roles first, for everything that picks roles later.
    {nullptr, [](SessionContext& s) { SortRolesByLevel(s.roles, true); }, {}},
    {"RequestFarmGetFarmlandinfoList", nullptr, {}},
    {"RequestFarmBuyCoinTreeCountInfo", nullptr, {}},
    {"RequestFarmXianlingTreeCountInfo", nullptr, {}},
    {"RequestFarmGetPlayerRoleinfoList", nullptr, {}},
    {nullptr, [](SessionContext& s) { RequestResearchResearchList(s); }, {}},
    {"RequestItemGetPlayerPackItemList", nullptr, {}},
    {"RequestItemGetPlayerWarehouseGrids", nullptr, {}},
    {"RequestQuestListPlayerQuest", nullptr, {}},
    {"RequestTravelEventGetActivityInfo", nullptr, {}},
    {"RequestWorldBossGetWorldBossList", nullptr, {}},
    {"RequestWorldBossGetWorldBossList", nullptr, 1},
    {"RequestHeroesWarGetHeroesOpenTime", nullptr, {}},
    {"RequestSuperDeploySuperDeployList", nullptr, {}},
};

void RunStep(const SetupStep& step, SessionContext& session) {
  if (step.own) {
    step.own(session);
  } else {
    RunPostLoginRequest(step.registered, session, step.argument);
  }
}

void ShowLoginOwner(const SessionContext& parsed, const LoginPageHandle& window) {
  const std::string& playerName = parsed.connection.loginParams.playerName;
  const std::string& serverId = parsed.connection.serverId;
  if (window) {
    window->SetStatusPane(kPlayerNamePane, playerName);
    window->SetStatusPane(kServerIdPane, serverId);
  }
  SetMainStatusPane(kPlayerNamePane, playerName);
  SetMainStatusPane(kServerIdPane, serverId);
}

// Puts a blank session in place after a failed step. A newer login that
// owns the session meanwhile hears nothing of this one, nor does a program
// that is ending.
void FallBack(const SessionContext& blank, const SessionWatch& watch, const char* logText) {
  if (watch.Ended()) return;
  ReplaceSessionContext(blank);
  AppendLog(CurrentSession(), logText);
}

}  // namespace

void ReplaceSessionContext(const SessionContext& source) {
  // The copy is made whole before it is installed, with no event processed in
  // between, so no handler sees a half-built session.
  SessionContext copy = source;
  const std::shared_ptr<TcpClient> previous = CurrentSession().connection.gameClient;
  InstallSession(std::move(copy));
  // Closed only after the replacement: its closed event no longer belongs to
  // the current session and is ignored.
  if (previous && previous != CurrentSession().connection.gameClient) previous->Close();
}

void SortRolesByLevel(std::vector<RoleRecord>& roles, bool descending) {
  std::stable_sort(roles.begin(), roles.end(), [descending](const RoleRecord& a, const RoleRecord& b) {
    return descending ? a.level > b.level : a.level < b.level;
  });
}

void PostLoginSetup(SessionContext& session) {
  AppendLog(session, kLogLoginOk);
  // The engine sets the settings file's path from the server id and the
  // player name and reads it.
  RunPostLoginRequest("LoadAccountSettings", session);
  AppendLog(session, kLogSettingsRead);
  AppendLog(session, kLogReadingData);
  // A drop inside a step has had its reconnect policy run by the time the
  // step returns; when that did not bring the connection back, the rest
  // would only be sent into a closed connection.
  const SessionWatch watch;
  const auto stop = [&session, &watch] { return watch.Ended() || !GameSessionOnline(session); };
  for (const SetupStep& step : kFirstRequests) {
    if (stop()) return;
    RunStep(step, session);
  }
  if (stop()) return;
  session.countdowns[warCooldown] = 0;
  RunPlayerPacketHook(session);
  RunPostLoginRequest("FillBagList", session);
  RunPostLoginRequest("FillWarehouseList", session);
}

void LoginFromPage(SessionContext& parsedSession) {
  const uint64_t login = ++g_pageLogins;
  // After every wait until this login installs its session.
  const StepEnded ended = [login] { return login != g_pageLogins || IsQuitting(); };
  // From here on the session in place starts no reconnect: this login
  // replaces it once it has its protocol description. (What already runs
  // for it waits below this login and finds the session replaced.)
  G().leavingGeneration = G().sessionGeneration;
  const SessionContext blank;
  const LoginPageHandle window = TheLoginPage();
  if (window) window->BlankPages();
  ShowLoginOwner(parsedSession, window);
  if (window) window->HideForLogin();

  // The download waits: a newer login may come from the page meanwhile and
  // set up its own session and description. This one then ends without a
  // word, its download included.
  const Json description = FindProtocolDescription(parsedSession, parsedSession.connection.loginParams.curVer, ended);
  if (ended()) return;
  if (!description.IsEmpty()) InstallProtocolDescription(description, true);
  ReplaceSessionContext(parsedSession);
  const SessionWatch watch;
  // No page of the browser window (opened again meanwhile, as the player
  // is not in yet) holds back the reconnects of the session this login has
  // put in place: a drop during the login goes to the policy.
  const PageLoginRun running(G().sessionGeneration);
  SessionContext& session = CurrentSession();
  ClearSessionLists(session);

  if (ConnectGameServer(session) == 0) {
    FallBack(blank, watch, kLogConnectServerFailed);
    return;
  }
  // The connect waited: it may have got through in the round that ended
  // with the quit.
  if (watch.Ended()) return;
  AppendLog(session, kLogConnectServerOk);
  const LoginOutcome outcome = LoginGameOutcome(session);
  if (watch.Ended()) return;
  // The server may drop the connection while it lets the player in, or
  // before it answers: that drop goes through the reconnect policy as any
  // other does. A refusal is final.
  if (outcome != LoginOutcome::Refused && !GameClientConnected(session)) {
    HandleDisconnect(session);
    if (watch.Ended()) return;
  }
  if (!GameSessionOnline(session)) {
    FallBack(blank, watch, kLogLoginFailed);
    return;
  }
  PostLoginSetup(session);
  // A newer login owns the session and the window now.
  if (watch.Ended()) return;
  if (!GameSessionOnline(session)) {
    FallBack(blank, watch, kLogLoginFailed);
    return;
  }
  AppendLog(session, kLogDataRead);
  // The window is destroyed from the event loop, maybe by the wait of an
  // older login below this one; no login runs inside its signals.
  if (window) window->CloseAfterLogin();
}

void RegisterLogin() { SetLoginRunner(LoginFromPage); }

}  // namespace yz
