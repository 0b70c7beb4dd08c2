// What happens when the game connection closes: the reconnect policy under
// the user's settings (on or off, a limit per 180-second window, a pause
// once the limit is passed), the reconnect itself, and the heartbeat, which
// also gives a dropped connection its next try.
//
// A server may let the player in and drop the connection at once, again and
// again. Each such drop is a close like any other: the policy that made the
// reconnect rests, counts and reconnects once more, for as long as the rules
// allow, instead of leaving it to a closed event that finds it still running.

#include <QCoreApplication>
#include <QMetaObject>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/json.h"
#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/connection/game_client.h"
#include "session/connection/game_connection.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"
#include "session/requests.h"

namespace yz {
namespace {

// The generation of the session whose policy runs, if any. The policy
// waits; a second run for the same session must not start inside it (a
// heartbeat tick during the ten-second rest, say). A policy left waiting by
// a replaced session gives up when it wakes, so it does not hold up the
// policy of the session that replaced it.
std::optional<uint64_t> g_policyRunningFor;

class PolicyRun {
 public:
  explicit PolicyRun(uint64_t generation) : outer_(std::exchange(g_policyRunningFor, generation)) {}
  ~PolicyRun() { g_policyRunningFor = outer_; }
  PolicyRun(const PolicyRun&) = delete;
  PolicyRun& operator=(const PolicyRun&) = delete;

 private:
  std::optional<uint64_t> outer_;
};

bool PolicyRunning() { return g_policyRunningFor == G().sessionGeneration; }

// The settings file's own defaults for the three reconnect settings.
constexpr ReconnectRules kDefaultRules{true, -1, 0};

// How one reconnect ended.
enum class ReconnectEnd {
  NotConnected,  // no connection could be opened: no close to act on
  Dropped,       // connected, and the connection is gone again at the end
  NotLoggedIn,   // connected and still open, but the login did not pass
  LoggedIn,
  Ended,  // its session ended meanwhile: a new login replaced it, or the user quit
};

ReconnectEnd ReconnectOnce(SessionContext& session);

int64_t NowSeconds() { return CurrentClock().UtcSeconds(); }

void ShowOffLine(SessionContext& session) {
  session.connection.connectionState = kOffLine;
  SetMainStatusPane(kConnectionStatePane, kOffLine);
}

// With a positive limit, a pause once started runs for its minutes; with
// minutes of 0 or below it never ends.
bool PauseRunning(const SessionContext& session, const ReconnectRules& rules, int64_t now) {
  const RunState& run = session.runState;
  if (rules.limit <= 0 || run.reconnectPauseStart <= 0) return false;
  const int64_t pauseSeconds = int64_t{rules.pauseMinutes} * 60;
  return !(rules.pauseMinutes > 0 && now - run.reconnectPauseStart >= pauseSeconds);
}

// Steps after the rest: the window count and the pause (only with a
// positive limit), then the switch-off or the reconnect. Nothing when the
// rules stopped before a reconnect.
std::optional<ReconnectEnd> CountAndReconnect(SessionContext& session) {
  const ReconnectRules rules = ReconnectRulesOf(session);
  RunState& run = session.runState;
  // 64-bit arithmetic: the limit and the minutes come from a file.
  const int64_t limit = rules.limit;
  if (limit > 0) {
    const int64_t now = NowSeconds();
    if (PauseRunning(session, rules, now)) return std::nullopt;
    if (now - run.reconnectWindowStart > kReconnectWindowSeconds) {
      run.reconnectWindowStart = Low32(now);
    } else {
      ++run.reconnectCount;
      if (run.reconnectCount > limit) {
        run.reconnectPauseStart = Low32(now);
        AppendLog(session, "[系统]重连次数超过" + std::to_string(run.reconnectCount) + "次，暂停" +
                               std::to_string(rules.pauseMinutes) + "分钟");
        return std::nullopt;
      }
    }
  }
  if (int64_t{run.reconnectCount} - limit > 3) {
    // In memory only: the file keeps the user's choice.
    session.settings.autoReconnect = false;
    return std::nullopt;
  }
  return ReconnectOnce(session);
}

bool MayReconnect(const SessionContext& session) {
  return ReconnectRulesOf(session).autoReconnect && session.flags.reconnecting == 0 && !SessionLeaving();
}

// Reading a game page holds reconnects back (see ReconnectHold): the live
// holds by the session generation they began under, and the first
// reconnect of that session that came due meanwhile.
enum class DueReconnect {
  Policy,        // a closed connection's policy
  HeartbeatTry,  // the heartbeat's try while the connection is down
};
struct SessionHolds {
  int holds = 0;
  std::optional<DueReconnect> due;
};
std::map<uint64_t, SessionHolds> g_holds;
// Sessions whose login from a page runs, by generation, with how many runs
// (one, but a count costs nothing).
std::map<uint64_t, int> g_pageLoginsRunning;

bool CurrentSessionHeld() {
  return g_holds.count(G().sessionGeneration) != 0 && g_pageLoginsRunning.count(G().sessionGeneration) == 0;
}

// Notes a reconnect of the current session that comes due while a hold
// begun under it lives; true when it must wait for the hold's end.
bool HoldBack(DueReconnect kind) {
  if (!CurrentSessionHeld()) return false;
  const auto held = g_holds.find(G().sessionGeneration);
  // The first one noted stands: a close that is held leaves the session
  // offline, and the heartbeat's tries that follow are the policy's.
  if (!held->second.due) held->second.due = kind;
  return true;
}

// The policy's rounds, under a PolicyRun for generation: the rest, the
// count and the reconnect, and another round for every reconnect whose
// connection dropped again (during its login or right after it), until a
// connection stays, an attempt fails without a close, or the rules stop.
// A closed event that arrives meanwhile finds the policy running and leaves
// the drop to it. A rest that ends while the session is held back (the
// user is opening a page that may log in anew) is followed by another.
void ReconnectWhileDropping(uint64_t generation) {
  const SessionWatch watch(generation);
  for (;;) {
    if (!WaitPumping(CurrentTiming().reconnectRestMs)) return;
    if (watch.Ended()) return;
    SessionContext& session = CurrentSession();
    if (session.connection.connectionState != kOffLine || session.flags.reconnecting != 0) return;
    if (CurrentSessionHeld()) continue;
    if (CountAndReconnect(session) != ReconnectEnd::Dropped) return;
    if (watch.Ended()) return;
    // The drop's own closed event has shown it already; the rules may have
    // changed while the reconnect waited.
    ShowOffLine(CurrentSession());
    if (!MayReconnect(CurrentSession())) return;
  }
}

// The part of the policy that waits. generation is the session's when the
// connection closed; a new login meanwhile makes it none of our business.
void RestAndReconnect(uint64_t generation) {
  // The running policy takes every drop of its own reconnects in turn.
  if (PolicyRunning()) return;
  const PolicyRun run(generation);
  ReconnectWhileDropping(generation);
}

void EndReconnect(SessionContext& session, const char* logText) {
  AppendLog(session, logText);
  session.flags.reconnecting = 0;
}

// The heartbeat's try while the connection is down: outside a running
// pause, one reconnect, neither counted nor able to switch reconnecting off.
// When its connection drops again, that drop goes through the policy.
void RetryWhileOffLine(SessionContext& session) {
  // Nothing else would try again: the client is closed and raises no
  // further closed event.
  if (PolicyRunning() || LoginWaiting(G().sessionGeneration) || !MayReconnect(session) ||
      session.connection.serverIp.empty()) {
    return;
  }
  if (PauseRunning(session, ReconnectRulesOf(session), NowSeconds()) || HoldBack(DueReconnect::HeartbeatTry)) return;
  const uint64_t generation = G().sessionGeneration;
  const PolicyRun run(generation);
  if (ReconnectOnce(session) != ReconnectEnd::Dropped || !MayReconnect(CurrentSession())) return;
  ReconnectWhileDropping(generation);
}

}  // namespace

ReconnectRules ReconnectRulesOf(const SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  if (!AccountSettingsLoaded(settings)) return kDefaultRules;
  return {settings.autoReconnect, settings.reconnectLimit, settings.reconnectPauseMinutes};
}

namespace {

// A closed event that came while a reconnect ran: the reconnect is what the
// policy would start, so it cannot run then. A policy that made the
// reconnect takes the drop itself; after any other reconnect the connection
// is down again and nothing else would ever notice.
std::optional<uint64_t> g_closedDuringReconnect;

// The policy for a closed connection of the session of generation, from the
// event loop.
void PostPolicyAfterClose(uint64_t generation) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [generation] {
        if (SessionWatch(generation).Ended()) return;
        SessionContext& current = CurrentSession();
        if (current.flags.reconnecting != 0) {
          g_closedDuringReconnect = generation;
          return;
        }
        // A login that waited for its answer ends with the drop, and its
        // sender runs the policy; a reconnect that came first made it good.
        if (LoginWaiting(generation) || GameClientConnected(current)) return;
        HandleDisconnect(current);
      },
      Qt::QueuedConnection);
}

// Ends a reconnect: the log line, and the policy again when the connection
// closed while a reconnect ran that no policy is waiting for.
ReconnectEnd FinishReconnect(SessionContext& session, uint64_t generation, bool connected, int loggedIn) {
  const bool closeSeen = std::exchange(g_closedDuringReconnect, std::nullopt) == generation;
  const bool open = GameClientConnected(session);
  if (!connected) {
    EndReconnect(session, kLogReconnectFailed);
    return ReconnectEnd::NotConnected;
  }
  if (loggedIn == 0 || !open) {
    // A login answered on a connection that is already gone is no login.
    EndReconnect(session, kLogReloginFailed);
    if (open) return ReconnectEnd::NotLoggedIn;
    if (closeSeen && !PolicyRunning()) PostPolicyAfterClose(generation);
    return ReconnectEnd::Dropped;
  }
  EndReconnect(session, kLogReloginOk);
  return ReconnectEnd::LoggedIn;
}

ReconnectEnd ReconnectOnce(SessionContext& session) {
  session.flags.reconnecting = 1;
  const uint64_t generation = G().sessionGeneration;
  g_closedDuringReconnect.reset();
  if (const std::shared_ptr<TcpClient> client = session.connection.gameClient) client->Close();
  session.connection.replyWait = 10;
  const int connected = ConnectGameServer(session);
  // A login from the browser window replaced the session meanwhile: the new
  // one has its own connection, and nothing here is reported for it. Nor is
  // anything reported once the user chose to end the program.
  if (SessionWatch(generation).Ended()) return ReconnectEnd::Ended;
  if (connected == 0) return FinishReconnect(session, generation, false, 0);
  AppendLog(session, kLogReconnectOk);
  const int loggedIn = LoginGame(session);
  if (SessionWatch(generation).Ended()) return ReconnectEnd::Ended;
  return FinishReconnect(session, generation, true, loggedIn);
}

}  // namespace

void OnGameClientClosed(uint64_t clientIdentity) {
  SessionContext& session = CurrentSession();
  if (!IsCurrentGameClient(session, clientIdentity)) return;
  AppendLog(session, kLogDisconnected);
  // Nothing may take the connection for up from here on: a login that was
  // just answered must not report success over it.
  ShowOffLine(session);
  // The socket is still inside its own close: connecting it again from here
  // would be undone when the close finishes. The policy runs from the event
  // loop instead, for the session that was current at the close.
  PostPolicyAfterClose(G().sessionGeneration);
}

void HandleDisconnect(SessionContext& session) {
  ShowOffLine(session);
  if (!MayReconnect(session) || HoldBack(DueReconnect::Policy)) return;
  RestAndReconnect(G().sessionGeneration);
}

ReconnectHold::ReconnectHold() : generation_(G().sessionGeneration) { ++g_holds[generation_].holds; }

ReconnectHold::~ReconnectHold() {
  const auto held = g_holds.find(generation_);
  if (held == g_holds.end() || --held->second.holds > 0) return;
  const std::optional<DueReconnect> due = held->second.due;
  g_holds.erase(held);
  if (!due) return;
  // From the event loop, as they would have come: the page that ended the
  // hold may have started a login by then, and the old session then starts
  // no reconnect at all.
  if (*due == DueReconnect::Policy) {
    PostPolicyAfterClose(generation_);
  } else if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        app,
        [generation = generation_] {
          if (!SessionWatch(generation).Ended()) OnPulseTimerTick();
        },
        Qt::QueuedConnection);
  }
}

PageLoginRun::PageLoginRun(uint64_t generation) : generation_(generation) { ++g_pageLoginsRunning[generation_]; }

PageLoginRun::~PageLoginRun() {
  const auto running = g_pageLoginsRunning.find(generation_);
  if (running != g_pageLoginsRunning.end() && --running->second <= 0) g_pageLoginsRunning.erase(running);
}

int Reconnect(SessionContext& session) { return ReconnectOnce(session) == ReconnectEnd::LoggedIn ? 1 : 0; }

void OnPulseTimerTick() {
  SessionContext& session = CurrentSession();
  if (session.connection.connectionState == kOffLine) {
    RetryWhileOffLine(session);
    return;
  }
  if (session.player.playerId > 0) RequestPlayerServerTime(session);
}

}  // namespace yz
