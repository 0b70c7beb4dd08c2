#pragma once
// A game server for the tests: listens on 127.0.0.1 on a port the system
// picks, reads the program's own protocol description source (or one the
// test gives), decodes every request into its module, action and values,
// records it, and answers from a script per action. A script is a list of
// steps: packets written in one write, several packets in one write, one
// packet over several writes, a zlib-compressed packet, raw bytes, a pause in
// virtual time, and closing the connection. An action without a script gets
// no answer. The server runs on the thread that made it, so it answers while
// that thread's event loop runs, as it does inside every wait.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/json.h"

class QTcpServer;
class QTcpSocket;

namespace yz::test {

class VirtualPump;

class FakeGameServer : public QObject {
 public:
  struct Request {
    std::string module;
    std::string action;
    Json values;        // by the action's "request" list; empty when unknown
    std::string bytes;  // the packet after its length field
  };

  class Script {
   public:
    // One packet in one write; values is a JSON array text by the action's
    // "response" list.
    Script& Reply(const std::string& module, const std::string& action, const std::string& values);
    // The same packet, zlib-compressed.
    Script& Compressed(const std::string& module, const std::string& action, const std::string& values);
    // Bytes as they stand, in one write (several packets, or a broken one).
    Script& Raw(std::string bytes);
    // Bytes over several writes, cut at the given offsets, each write one
    // virtual millisecond after the one before, so that each arrives alone.
    Script& Split(const std::string& bytes, std::vector<std::size_t> cuts);
    // The later steps run after ms of virtual time (or real time when the
    // server has no virtual pump).
    Script& After(int ms);
    // Closes the connection.
    Script& Close();

   private:
    friend class FakeGameServer;
    struct Step {
      enum Kind { Write, Delay, Close } kind;
      std::string bytes;
      int ms = 0;
    };
    explicit Script(const FakeGameServer* server) : server_(server) {}
    const FakeGameServer* server_;
    std::vector<Step> steps_;
  };

  // An empty description stands for the program's own source file. A port
  // of 0 lets the system pick one.
  explicit FakeGameServer(Json protocol = {}, VirtualPump* pump = nullptr, int port = 0);
  ~FakeGameServer() override;

  int port() const;

  // The answer to every request of the module's action from now on,
  // replacing an earlier one; Once answers only the next such request
  // (before any On). Modules share action names (incense, get_award,
  // start_challenge ...), so a script names the module it answers.
  Script& On(const std::string& module, const std::string& action);
  Script& Once(const std::string& module, const std::string& action);
  // The same for the action whatever its module; a script that names the
  // module comes first.
  Script& On(const std::string& action);
  Script& Once(const std::string& action);
  // A script to Play without a request (a push).
  Script NewScript() const { return Script(this); }
  // Runs a script on the latest connection now.
  void Play(const Script& script);

  // A packet as the server writes it, plain or compressed.
  std::string Packet(const std::string& module, const std::string& action, const std::string& values) const;
  std::string CompressedPacket(const std::string& module, const std::string& action, const std::string& values) const;

  const std::vector<Request>& requests() const { return requests_; }
  // Requests of one action, in order: of the module's, or of any module's.
  std::vector<Request> RequestsOf(const std::string& module, const std::string& action) const;
  std::vector<Request> RequestsOf(const std::string& action) const;
  void ClearRequests() { requests_.clear(); }
  int connections() const { return connections_; }
  // Whether the latest connection is still open on the server's side.
  bool Connected() const;

  // From now on every connection is closed right after the server has
  // answered (or passed over) its requests-th request, as a server that
  // drops its players does; only the first times connections so closed,
  // every one when times is 0. A requests of 0 closes none.
  void CloseAfter(int requests, int times = 0);
  // Connections closed by CloseAfter so far.
  int closedAfterRequests() const { return closedAfterRequests_; }
  // Called with a line for every connection, request (with its values),
  // close after CloseAfter's count and close by the client: for a server
  // run by hand.
  void SetEventLog(std::function<void(const std::string&)> log) { eventLog_ = std::move(log); }

 private:
  struct ActionInfo {
    std::string module;
    std::string action;
    int moduleId = 0;
    int actionId = 0;
    Json request;
    Json response;
  };
  struct Pending {
    int64_t dueMs;
    QPointer<QTcpSocket> socket;
    std::vector<Script::Step> steps;
    std::size_t next;
  };

  void OnNewConnection();
  void OnReadyRead(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const Request& request);
  void RunSteps(QPointer<QTcpSocket> socket, std::vector<Script::Step> steps, std::size_t from);
  void RunDue();
  void CountRequest(QTcpSocket* socket, const Request& request);
  // Closes the connection from the server's side, so that its end is not
  // reported as the client's.
  void CloseFromServer(QTcpSocket* socket);
  void Note(const std::string& line) const;
  const ActionInfo* FindById(int moduleId, int actionId) const;
  const ActionInfo* FindByName(const std::string& module, const std::string& action) const;

  QTcpServer* server_;
  VirtualPump* pump_;
  int listener_ = 0;
  std::vector<ActionInfo> actions_;
  std::vector<Request> requests_;
  // Module and action a script answers; an empty module stands for any.
  using ScriptKey = std::pair<std::string, std::string>;
  static bool Answers(const ScriptKey& key, const Request& request);

  std::map<ScriptKey, Script> scripts_;
  std::deque<std::pair<ScriptKey, Script>> once_;
  std::map<QTcpSocket*, std::string> buffers_;
  QPointer<QTcpSocket> latest_;
  std::vector<Pending> pending_;
  int connections_ = 0;
  int closeAfterRequests_ = 0;
  int closeTimes_ = 0;
  int closedAfterRequests_ = 0;
  std::map<QTcpSocket*, int> requestCounts_;
  std::set<QTcpSocket*> closedByServer_;
  std::function<void(const std::string&)> eventLog_;
};

}  // namespace yz::test
