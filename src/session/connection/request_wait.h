#pragma once
// Sending a request and waiting for its reply while the event loop keeps
// running. There is one awaited action per session (ConnectionRecord's
// pendingAction) and one wait counter (replyWait, in seconds): the router
// clears the counter when the awaited action arrives, the one-second clock
// counts it down. A request sent while another waits takes the slot over, so
// the outer wait ends with the inner one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

struct SessionContext;

// The wait budget of a request that names none.
inline constexpr int32_t kDefaultReplyWaitSeconds = 10;
// How long a failed send holds its caller, so that a routine that keeps
// sending into a closed connection does not spin.
inline constexpr int kFailedSendPauseMs = 1000;

// How a request ended inside the engine.
enum class RequestOutcome {
  Sent,        // every byte went out
  NoSession,   // no session yet (serverIp empty): nothing built, nothing sent
  Refused,     // the codec refused the packet (it logged why)
  SendFailed,  // the client is closed or not connected
  Quitting,    // the user chose to end the program: nothing goes out any more
};

// The 1 or 0 that builders return at their edge: 1 once the packet went out.
constexpr int SentFlag(RequestOutcome outcome) { return outcome == RequestOutcome::Sent ? 1 : 0; }

// Sends a complete packet over the session's client and sets replyWait to
// timeoutSeconds (10 when not given; 0 means no wait). Every request of the
// program goes out here. Ends at once, replyWait untouched, once the program
// is quitting, when there is no session yet or there is no packet (the codec
// refused it, or it is empty); after one second of event processing when
// sending failed.
RequestOutcome SendPacket(SessionContext& session, const std::optional<std::string>& packet,
                          std::optional<int32_t> timeoutSeconds = std::nullopt);

// The same as 1 when every byte went out and 0 otherwise.
inline int SendRequest(SessionContext& session, const std::optional<std::string>& packet,
                       std::optional<int32_t> timeoutSeconds = std::nullopt) {
  return SentFlag(SendPacket(session, packet, timeoutSeconds));
}

// The packet of a request over the session's connection. Without a session
// (serverIp empty) nothing is built, so nothing is logged either.
std::optional<std::string> SessionRequestPacket(const SessionContext& session, std::string_view module,
                                                std::string_view action, std::string_view argumentText);

// One request as a builder sends it.
struct RequestCall {
  std::string_view module;
  std::string_view action;
  std::string argumentText;  // from ArgumentText
  int32_t budgetSeconds = 3;
  std::string_view awaitedAction = {};  // the reply's action when it is not `action`
};

// Sets the awaited action and sends the request, without waiting for its
// reply. When nothing went out the awaited action is cleared again, unless a
// failed send's pause saw a login replace the session (the awaited action
// is then the new session's) or the user quit.
RequestOutcome SendAwaitedRequest(SessionContext& session, const RequestCall& call);

// The pattern that every request builder follows: set the awaited action,
// build the packet, send it, and wait in steps of CurrentTiming().replyPollMs
// until replyWait is 0, the budget and one second more have passed on the
// clock (logged in or not), or the program quits. afterSend runs once the packet
// went out, before the wait. Sent once the packet went out (also when the
// budget ran out); otherwise why nothing went out, and pendingAction is ""
// (as SendAwaitedRequest leaves it).
RequestOutcome RequestAndWait(SessionContext& session, const RequestCall& call,
                              const std::function<void(SessionContext&)>& afterSend = {});

// The argument text of a request: a JSON array in which "'" stands for a
// double quote. Texts go between single quotes with their quotes, backslashes
// and control characters escaped, so that no text from a page, a setting or
// the server can change the number or kind of the values sent; a text
// without those characters is written exactly as it stands.
class ArgumentText {
 public:
  ArgumentText& Number(int64_t value);
  ArgumentText& Text(std::string_view text);
  // A list of records of numbers, as [[1,2],[3]].
  ArgumentText& NumberRecords(const std::vector<std::vector<int64_t>>& records);
  std::string Str() const;

 private:
  std::vector<std::string> items_;
};

}  // namespace yz
