#include "session/connection/game_connection.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/connection/game_client.h"
#include "session/connection/request_wait.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"

namespace yz {
namespace {

constexpr std::size_t kMaxHostLength = 253;

// The generation of the session whose login waits for its answer, if any.
std::optional<uint64_t> g_loginWaitingFor;
constexpr std::size_t kMaxLabelLength = 63;

bool IsHostNameLabel(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelLength) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  for (const char c : label) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-') return false;
  }
  return true;
}

// The page's text of a number field, or 0 when it is none: a bare element
// that is not a number would leave the whole argument list unparsable.
int64_t BareNumber(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return 0;
  return value;
}

std::shared_ptr<TcpClient> NewSessionClient() {
  std::shared_ptr<TcpClient> client = MakeGameClient();
  const uint64_t identity = client->Identity();
  QObject::connect(client.get(), &TcpClient::Closed, client.get(), [identity] { OnGameClientClosed(identity); });
  return client;
}

}  // namespace

bool IsValidGameHost(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  // Only the characters of an address go to the parser: it stops at a zero
  // byte and skips spaces, which would make an address of a prefix.
  QHostAddress address;
  if (host.find_first_not_of("0123456789abcdefABCDEF.:") == std::string_view::npos &&
      address.setAddress(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size())))) {
    return true;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    const std::string_view label =
        host.substr(start, dot == std::string_view::npos ? host.size() - start : dot - start);
    if (!IsHostNameLabel(label)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool GameSessionOnline(const SessionContext& session) {
  return session.player.playerId != 0 && session.connection.connectionState != kOffLine;
}

bool GameClientConnected(const SessionContext& session) {
  const std::shared_ptr<TcpClient>& client = session.connection.gameClient;
  return client && client->IsConnected();
}

bool LoginWaiting(uint64_t generation) { return g_loginWaitingFor == generation; }

int ConnectGameServer(SessionContext& session) {
  // The user chose to end the program: no new connection.
  if (IsQuitting()) return 0;
  ConnectionRecord& connection = session.connection;
  const std::string host = connection.serverIp;
  const int32_t port = connection.serverPort;
  if (!IsValidGameHost(host) || port < 1 || port > 65535) {
    AppendLog(session, kLogConnectPortFailed);
    return 0;
  }
  if (!connection.gameClient) connection.gameClient = NewSessionClient();
  // Our own reference: the session may let go of the client while the
  // connect waits.
  const std::shared_ptr<TcpClient> client = connection.gameClient;
  client->SetTag(connection.loginParams.playerName);
  const SessionWatch watch;
  if (!client->Connect(host, port)) {
    // A login that replaced the session while the connect waited closed
    // this client: nothing failed that the new session should hear of. Nor
    // is a connect that the program's end cut short a failure.
    if (!watch.Ended()) AppendLog(session, kLogConnectPortFailed);
    return 0;
  }
  return 1;
}

int LoginGame(SessionContext& session) { return LoginGameOutcome(session) == LoginOutcome::Accepted ? 1 : 0; }

LoginOutcome LoginGameOutcome(SessionContext& session) {
  session.connection.connectionState = kOnLine;
  const SessionWatch watch;
  const LoginOutcome outcome = SendPlayerLogin(session);
  // An answer read after a takeover or the quit shows nothing.
  if (outcome == LoginOutcome::Accepted && !watch.Ended()) {
    SetMainStatusPane(kConnectionStatePane, session.connection.connectionState);
  }
  return outcome;
}

std::string LoginArgumentText(const LoginParameters& params) {
  // A player without an id-card check sends none.
  const std::string& idCard = params.nonKid == "1" ? std::string() : params.idCard;
  return ArgumentText()
      .Text(params.playerName)
      .Text(params.hashCode)
      .Text(params.time)
      .Text(params.source)
      .Number(BareNumber(params.regDate))
      .Text(idCard)
      .Number(BareNumber(params.openTime))
      .Number(BareNumber(params.isNewest))
      .Text(params.stage)
      .Text(params.client)
      .Str();
}

int RequestPlayerLogin(SessionContext& session) { return SendPlayerLogin(session) == LoginOutcome::Accepted ? 1 : 0; }

LoginOutcome SendPlayerLogin(SessionContext& session) {
  ConnectionRecord& connection = session.connection;
  connection.pendingAction = "login";
  session.player.playerId = 0;
  const std::optional<std::string> packet =
      SessionRequestPacket(session, "Mod_Player_Base", "login", LoginArgumentText(connection.loginParams));
  if (SendPacket(session, packet, kLoginBudgetSeconds) != RequestOutcome::Sent) return LoginOutcome::Unanswered;
  // The one-second clock stands still until a player is logged in, so the
  // login measures its budget itself. A dropped connection ends the wait at
  // once; the closed event leaves the reconnect policy to the login's sender.
  const std::optional<uint64_t> outer = std::exchange(g_loginWaitingFor, G().sessionGeneration);
  WaitPumpingUntil([&session] { return session.connection.replyWait == 0 || !GameClientConnected(session); },
                   kLoginBudgetSeconds * 1000, CurrentTiming().replyPollMs);
  g_loginWaitingFor = outer;
  if (session.player.playerId != 0) return LoginOutcome::Accepted;
  // The router clears the wait only when the login's own reply came.
  return session.connection.replyWait == 0 ? LoginOutcome::Refused : LoginOutcome::Unanswered;
}

}  // namespace yz
