// What happens when the game connection closes: the reconnect policy under
// the user's settings (on or off, a limit per 180-second window, a pause
// once the limit is passed), the reconnect itself, and the heartbeat, which
// also gives a dropped connection its next try.

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/json.h"
#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/connection/game_client.h"
#include "session/connection/game_connection.h"
#include "session/connection/activity_guard.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"
#include "session/requests.h"

namespace yz {
namespace {

// The policy waits; a second run must not start inside a waiting one (a
// heartbeat tick during the ten-second rest, say).
bool g_policyRunning = false;


int64_t NowSeconds() { return CurrentClock().UtcSeconds(); }

// Steps after the rest: the window count and the pause (only with a
// positive limit), then the switch-off or the reconnect.
void CountAndReconnect(SessionContext& session) {
  AutoPlaySettings& settings = session.settings;
  RunState& run = session.runState;
  // 64-bit arithmetic: the limit and the minutes come from a file.
  const int64_t limit = settings.reconnectLimit;
  if (limit > 0) {
    const int64_t now = NowSeconds();
    const int64_t pauseSeconds = int64_t{settings.reconnectPauseMinutes} * 60;
    const bool pauseOver = settings.reconnectPauseMinutes > 0 && now - run.reconnectPauseStart >= pauseSeconds;
    if (run.reconnectPauseStart > 0 && !pauseOver) return;
    if (now - run.reconnectWindowStart > kReconnectWindowSeconds) {
      run.reconnectWindowStart = Low32(now);
    } else {
      ++run.reconnectCount;
      if (run.reconnectCount > limit) {
        run.reconnectPauseStart = Low32(now);
        AppendLog(session, "[系统]重连次数超过" + std::to_string(run.reconnectCount) + "次，暂停" +
                               std::to_string(settings.reconnectPauseMinutes) + "分钟");
        return;
      }
    }
  }
  if (int64_t{run.reconnectCount} - limit > 3) {
    // In memory only: the file keeps the user's choice.
    settings.autoReconnect = false;
    return;
  }
  Reconnect(session);
}

// The part of the policy that waits. generation is the session's when the
// connection closed; a new login meanwhile makes it none of our business.
void RestAndReconnect(uint64_t generation) {
  if (g_policyRunning) return;
  const ActivityGuard guard(g_policyRunning);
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
  return session.settings.autoReconnect && session.flags.reconnecting == 0;
}

}  // namespace

void OnGameClientClosed(uint64_t clientIdentity) {
  SessionContext& session = CurrentSession();
  if (!IsCurrentGameClient(session, clientIdentity)) return;
  AppendLog(session, kLogDisconnected);
  // The socket is still inside its own close: connecting it again from here
  // would be undone when the close finishes. The policy runs from the event
  // loop instead, for the session that was current at the close.
  const uint64_t generation = G().sessionGeneration;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [generation] {
        if (G().sessionGeneration == generation) HandleDisconnect(CurrentSession());
      },
      Qt::QueuedConnection);
}

void HandleDisconnect(SessionContext& session) {
  session.connection.connectionState = kOffLine;
  SetMainStatusPane(kConnectionStatePane, kOffLine);
  if (!MayReconnect(session)) return;
  RestAndReconnect(G().sessionGeneration);
}

int Reconnect(SessionContext& session) {
  session.flags.reconnecting = 1;
  const uint64_t generation = G().sessionGeneration;
  if (const std::shared_ptr<TcpClient> client = session.connection.gameClient) client->Close();
  session.connection.replyWait = 10;
  const int connected = ConnectGameServer(session);
  // A login from the browser window replaced the session meanwhile: the new
  // one has its own connection, and nothing here is reported for it.
  if (G().sessionGeneration != generation) return 0;
  if (connected == 0) return EndReconnect(session, kLogReconnectFailed, 0);
  AppendLog(session, kLogReconnectOk);
  const int loggedIn = LoginGame(session);
  if (G().sessionGeneration != generation) return 0;
  return loggedIn == 0 ? EndReconnect(session, kLogReloginFailed, 0) : EndReconnect(session, kLogReloginOk, 1);
}

void OnPulseTimerTick() {
  SessionContext& session = CurrentSession();
  if (session.connection.connectionState == kOffLine) {
    // Nothing else would try again: the client is closed and raises no
    // further closed event.
    if (g_policyRunning || !MayReconnect(session) || session.connection.serverIp.empty()) return;
    const ActivityGuard guard(g_policyRunning);
    CountAndReconnect(session);
    return;
  }
  if (session.player.playerId > 0) RequestPlayerServerTime(session);
}

}  // namespace yz
