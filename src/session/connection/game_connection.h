#pragma once
// The session's own connection to the game server: connecting, the login
// request, the heartbeat, and the reconnect policy that runs when the
// connection closes. The first connect and login come from the login
// sequence; reconnects reuse the session and its page parameters.

#include <cstdint>
#include <string>
#include <string_view>

namespace yz {

struct LoginParameters;
struct SessionContext;

inline constexpr const char* kLogConnectPortFailed = "[系统]连接游戏端口失败";
inline constexpr const char* kLogDisconnected = "[系统]断开连接";
inline constexpr const char* kLogReconnectFailed = "[系统]重新连接服务器失败！";
inline constexpr const char* kLogReconnectOk = "[系统]重新连接服务器成功！";
inline constexpr const char* kLogReloginFailed = "[系统]重新登录游戏失败！";
inline constexpr const char* kLogReloginOk = "[系统]重新登录游戏成功！";

inline constexpr const char* kOnLine = "OnLine";
inline constexpr const char* kOffLine = "OffLine";
// MainStatusBar's pane that shows the connection state.
inline constexpr int kConnectionStatePane = 5;

// The login waits this long by its own measure: the one-second clock does
// not count the reply wait down while no player is logged in.
inline constexpr int32_t kLoginBudgetSeconds = 15;
// Reconnects within this many seconds of a window's start are counted.
inline constexpr int32_t kReconnectWindowSeconds = 180;

// Connects the session's client (made at the first connect, reused after)
// to serverIp:serverPort, tagged with the player name. A host that is no
// address or host name, or a port outside 1..65535, is refused without a
// connection attempt, and so is every connect once the program is quitting.
// 1 when connected; 0 otherwise, after the log line unless a login replaced
// the session while the connect waited or the program is quitting.
int ConnectGameServer(SessionContext& session);

// How a login ended: the server let the player in, answered without a
// player (it refused), or gave no answer (nothing could be sent, the budget
// ran out, or the connection dropped first).
enum class LoginOutcome { Accepted, Refused, Unanswered };

// Marks the session "OnLine", sends the login and, when the server took it,
// shows the state in the status bar. 1 when the server accepted the login.
int LoginGame(SessionContext& session);
// The same, telling a refusal from a login that got no answer.
LoginOutcome LoginGameOutcome(SessionContext& session);

// The login request; 1 when the reply gave a player id. Leaves
// pendingAction at "login" even when sending failed. The wait ends early
// when the connection drops: no answer can come any more.
int RequestPlayerLogin(SessionContext& session);
LoginOutcome SendPlayerLogin(SessionContext& session);

// Whether a login request of the session of this generation is waiting for
// its answer. A connection that drops meanwhile is the business of whoever
// sent the login, once the wait has ended.
bool LoginWaiting(uint64_t generation);

// The login's argument text: the page's texts quoted and escaped, its three
// numbers (registration date, opening time, newest flag) written bare. A
// number field that is not a decimal number (an absent one included) is sent
// as 0, so that the list always holds ten values of the kinds the server
// expects.
std::string LoginArgumentText(const LoginParameters& params);

// Whether a page may name this as the game server: an IP address or a host
// name of letters, digits, "-" and ".".
bool IsValidGameHost(std::string_view host);

// A player is logged in and the connection has not dropped since.
bool GameSessionOnline(const SessionContext& session);
// The session's client is there and connected.
bool GameClientConnected(const SessionContext& session);

// The closed event of a game client. Only the current session's client
// counts: the close is logged and the session shows "OffLine" at once; the
// reconnect policy runs from the event loop, after the socket has finished
// reporting its close, unless the session's login is waiting (its sender
// decides) or a reconnect has made the close good meanwhile.
void OnGameClientClosed(uint64_t clientIdentity);

// The reconnect policy: shows "OffLine" and, under the user's reconnect
// settings, rests ten seconds (Timing::reconnectRestMs) and reconnects; a
// reconnect whose connection drops again is followed by the next round
// (rest, count, reconnect) for as long as the settings allow, so this
// returns once a connection stays, an attempt fails without a drop, or the
// settings stop it. Until the account's settings are read, the settings
// file's defaults apply (see ReconnectRulesOf).
void HandleDisconnect(SessionContext& session);

// What the reconnect policy goes by.
struct ReconnectRules {
  bool autoReconnect;
  int32_t limit;         // 0 or below: no limit
  int32_t pauseMinutes;  // 0 or below: a pause never ends
};
// The account's settings once they are read (their file is named then);
// before that, the settings file's own defaults: reconnect, no limit, no
// pause.
ReconnectRules ReconnectRulesOf(const SessionContext& session);

// Closes the client, connects and logs in again. 1 when both succeeded.
int Reconnect(SessionContext& session);

// While a hold lives, the session that was current when it began starts no
// reconnect, neither the policy after a closed event nor the heartbeat's
// try: a game page is being read, and the login it may start must not wait
// behind the rounds of the session it replaces. A reconnect of that session
// that came due meanwhile runs from the event loop once the last hold begun
// under it ends, unless a login has replaced the session by then. A session
// installed while the hold lives (by a login that another page's read
// started) is not held back: its drops are handled as those of any login.
class ReconnectHold {
 public:
  ReconnectHold();
  ~ReconnectHold();
  ReconnectHold(const ReconnectHold&) = delete;
  ReconnectHold& operator=(const ReconnectHold&) = delete;

 private:
  uint64_t generation_;  // of the session held back
};

// While it lives, the session of the given generation is being logged in
// from a page (its connect, its login and the set-up after it): no
// ReconnectHold holds that session back, as a drop during a running login
// goes to the reconnect policy whatever the browser window does.
class PageLoginRun {
 public:
  explicit PageLoginRun(uint64_t generation);
  ~PageLoginRun();
  PageLoginRun(const PageLoginRun&) = delete;
  PageLoginRun& operator=(const PageLoginRun&) = delete;

 private:
  uint64_t generation_;
};

// PulseTimer: the heartbeat while logged in. While the connection is down
// and reconnecting is allowed, each tick reconnects once more outside a
// running pause, so a pause ends at the first tick after its minutes and a
// failed reconnect is retried. These tries are not counted against the
// limit and never switch reconnecting off.
void OnPulseTimerTick();

}  // namespace yz
