#include "session/connection/request_wait.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/tcp_client.h"
#include "session/codec/packet_codec.h"
#include "session/globals.h"

namespace yz {
namespace {

// One text as a quoted argument ('abc').
std::string QuoteArgument(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\'') {
      // Every "'" of the argument text becomes a double quote before it is
      // parsed, so a quote inside a text can only be written as an escape.
      out += "\\u0027";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

}  // namespace

RequestOutcome SendPacket(SessionContext& session, const std::optional<std::string>& packet,
                          std::optional<int32_t> timeoutSeconds) {
  if (IsQuitting()) return RequestOutcome::Quitting;
  if (session.connection.serverIp.empty()) return RequestOutcome::NoSession;
  if (!packet || packet->empty()) return RequestOutcome::Refused;
  session.connection.replyWait = timeoutSeconds.value_or(kDefaultReplyWaitSeconds);
  const std::shared_ptr<TcpClient> client = session.connection.gameClient;
  if (client && client->Send(QByteArray(packet->data(), static_cast<qsizetype>(packet->size())))) {
    return RequestOutcome::Sent;
  }
  WaitPumping(kFailedSendPauseMs);
  return RequestOutcome::SendFailed;
}

std::optional<std::string> SessionRequestPacket(const SessionContext& session, std::string_view module,
                                                std::string_view action, std::string_view argumentText) {
  if (session.connection.serverIp.empty()) return std::nullopt;
  return BuildRequestPacket(module, action, argumentText);
}

RequestOutcome SendAwaitedRequest(SessionContext& session, const RequestCall& call) {
  const SessionWatch watch;
  session.connection.pendingAction = std::string(call.awaitedAction.empty() ? call.action : call.awaitedAction);
  const RequestOutcome outcome = SendPacket(
      session, SessionRequestPacket(session, call.module, call.action, call.argumentText), call.budgetSeconds);
  // A failed send pauses a second, and a login inside that pause brought a
  // session whose awaited action is not ours to clear.
  if (outcome == RequestOutcome::Sent || (outcome == RequestOutcome::SendFailed && watch.Ended())) return outcome;
  session.connection.pendingAction.clear();
  return outcome;
}

RequestOutcome RequestAndWait(SessionContext& session, const RequestCall& call,
                              const std::function<void(SessionContext&)>& afterSend) {
  const RequestOutcome outcome = SendAwaitedRequest(session, call);
  if (outcome != RequestOutcome::Sent) return outcome;
  if (afterSend) afterSend(session);
  // The one-second clock counts the wait down only while a player is logged
  // in; a login that fails inside this wait (a reconnect's) would leave it
  // standing for good. So the wait also ends one second after its budget
  // by our own measure, whoever is logged in.
  Clock& clock = CurrentClock();
  const int64_t deadline = clock.MonotonicMs() + (int64_t{call.budgetSeconds} + 1) * 1000;
  // The session is read anew after every step: handlers that ran inside the
  // wait may have changed anything in it.
  while (session.connection.replyWait != 0) {
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) break;
    if (!WaitPumping(static_cast<int>(std::min<int64_t>(left, CurrentTiming().replyPollMs)))) break;
  }
  return RequestOutcome::Sent;
}

namespace {

// Items between brackets, comma-separated.
std::string JoinedList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += items[i];
  }
  out += ']';
  return out;
}

}  // namespace

ArgumentText& ArgumentText::Number(int64_t value) {
  items_.push_back(std::to_string(value));
  return *this;
}

ArgumentText& ArgumentText::Text(std::string_view text) {
  items_.push_back(QuoteArgument(text));
  return *this;
}

ArgumentText& ArgumentText::NumberRecords(const std::vector<std::vector<int64_t>>& records) {
  std::vector<std::string> texts;
  for (const std::vector<int64_t>& record : records) {
    std::vector<std::string> numbers;
    for (const int64_t value : record) numbers.push_back(std::to_string(value));
    texts.push_back(JoinedList(numbers));
  }
  items_.push_back(JoinedList(texts));
  return *this;
}

std::string ArgumentText::Str() const { return JoinedList(items_); }

}  // namespace yz
