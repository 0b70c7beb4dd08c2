// What happens when the game connection closes: the reconnect policy under
// the user's settings (on or off, a limit per 180-second window, a pause
// once the limit is passed), the reconnect itself, and the heartbeat, which
// also gives a dropped connection its next try.

#include <QCoreApplication>
#include <QMetaObject>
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
// positive limit), then the switch-off or the reconnect.
void CountAndReconnect(SessionContext& session) {
  const ReconnectRules rules = ReconnectRulesOf(session);
  RunState& run = session.runState;
  // 64-bit arithmetic: the limit and the minutes come from a file.
  const int64_t limit = rules.limit;
  if (limit > 0) {
    const int64_t now = NowSeconds();
    if (PauseRunning(session, rules, now)) return;
    if (now - run.reconnectWindowStart > kReconnectWindowSeconds) {
      run.reconnectWindowStart = Low32(now);
    } else {
      ++run.reconnectCount;
      if (run.reconnectCount > limit) {
        run.reconnectPauseStart = Low32(now);
        AppendLog(session, "[系统]重连次数超过" + std::to_string(run.reconnectCount) + "次，暂停" +
                               std::to_string(rules.pauseMinutes) + "分钟");
        return;
      }
    }
  }
  if (int64_t{run.reconnectCount} - limit > 3) {
    // In memory only: the file keeps the user's choice.
    session.settings.autoReconnect = false;
    return;
  }
  Reconnect(session);
}

// The part of the policy that waits. generation is the session's when the
// connection closed; a new login meanwhile makes it none of our business.
void RestAndReconnect(uint64_t generation) {
  if (PolicyRunning()) return;
  const PolicyRun run(generation);
  if (!WaitPumping(kReconnectDelayMs)) return;
  if (G().sessionGeneration != generation) return;
  SessionContext& session = CurrentSession();
  if (session.connection.connectionState != kOffLine || session.flags.reconnecting != 0) return;
  CountAndReconnect(session);
}

int EndReconnect(SessionContext& session, const char* logText, int result) {
  AppendLog(session, logText);
  session.flags.reconnecting = 0;
  return result;
}

bool MayReconnect(const SessionContext& session) {
  return ReconnectRulesOf(session).autoReconnect && session.flags.reconnecting == 0;
}

// The heartbeat's try while the connection is down: outside a running
// pause, one reconnect, neither counted nor able to switch reconnecting off.
void RetryWhileOffLine(SessionContext& session) {
  // Nothing else would try again: the client is closed and raises no
  // further closed event.
  if (PolicyRunning() || LoginWaiting(G().sessionGeneration) || !MayReconnect(session) ||
      session.connection.serverIp.empty()) {
    return;
  }
  if (PauseRunning(session, ReconnectRulesOf(session), NowSeconds())) return;
  const PolicyRun run(G().sessionGeneration);
  Reconnect(session);
}

}  // namespace

ReconnectRules ReconnectRulesOf(const SessionContext& session) {
  const AutoPlaySettings& settings = session.settings;
  if (settings.iniPath.empty()) return kDefaultRules;
  return {settings.autoReconnect, settings.reconnectLimit, settings.reconnectPauseMinutes};
}

namespace {

// A closed event that came while a reconnect ran: the reconnect is what the
// policy would start, so it cannot run then, but once the reconnect ends the
// connection is down again and nothing else would ever notice.
std::optional<uint64_t> g_closedDuringReconnect;

// The policy for a closed connection of the session of generation, from the
// event loop.
void PostPolicyAfterClose(uint64_t generation) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [generation] {
        if (G().sessionGeneration != generation) return;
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
// closed while the reconnect ran.
int FinishReconnect(SessionContext& session, uint64_t generation, bool connected, int loggedIn) {
  const bool closeSeen = std::exchange(g_closedDuringReconnect, std::nullopt) == generation;
  const bool open = GameClientConnected(session);
  int result = 0;
  if (!connected) {
    result = EndReconnect(session, kLogReconnectFailed, 0);
  } else if (loggedIn == 0 || !open) {
    // A login answered on a connection that is already gone is no login.
    result = EndReconnect(session, kLogReloginFailed, 0);
  } else {
    result = EndReconnect(session, kLogReloginOk, 1);
  }
  if (closeSeen && !open) PostPolicyAfterClose(generation);
  return result;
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
  if (!MayReconnect(session)) return;
  RestAndReconnect(G().sessionGeneration);
}

int Reconnect(SessionContext& session) {
  session.flags.reconnecting = 1;
  const uint64_t generation = G().sessionGeneration;
  g_closedDuringReconnect.reset();
  if (const std::shared_ptr<TcpClient> client = session.connection.gameClient) client->Close();
  session.connection.replyWait = 10;
  const int connected = ConnectGameServer(session);
  // A login from the browser window replaced the session meanwhile: the new
  // one has its own connection, and nothing here is reported for it.
  if (G().sessionGeneration != generation) return 0;
  if (connected == 0) return FinishReconnect(session, generation, false, 0);
  AppendLog(session, kLogReconnectOk);
  const int loggedIn = LoginGame(session);
  if (G().sessionGeneration != generation) return 0;
  return FinishReconnect(session, generation, true, loggedIn);
}

void OnPulseTimerTick() {
  SessionContext& session = CurrentSession();
  if (session.connection.connectionState == kOffLine) {
    RetryWhileOffLine(session);
    return;
  }
  if (session.player.playerId > 0) RequestPlayerServerTime(session);
}

}  // namespace yz
