#pragma once
// A small HTTP/1.1 server for the tests: listens on 127.0.0.1 on a port that
// the system picks, answers each path from a canned response and records
// every request it received. It runs on the thread that created it (the GUI
// thread in the tests), so it answers only while that thread's event loop
// runs, as it does inside every WaitPumping.

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace yz::test {

class FakeHttpServer : public QObject {
 public:
  struct Response {
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra "Name: value" lines
    int delayMs = 0;                   // wait this long (real time) before answering
    bool closeEarly = false;           // send the head and half the body, then close
    bool stall = false;                // read the request and never answer
    bool held = false;                 // answer only once the test lets it go (ReleaseHeld)
    // A request with "Range: bytes=N-" gets a 206 with the body from N on,
    // unless the range is ignored (the whole body then comes as a 200).
    bool ignoreRange = false;
    // The first dropTimes answers send the head and only this many body
    // bytes, then close the connection; -1 never drops.
    int dropAfterBytes = -1;
    int dropTimes = 1;
    // The first failTimes requests are answered with failStatus instead.
    int failStatus = 500;
    int failTimes = 0;
    // No Content-Length: the body ends with the connection.
    bool withoutLength = false;
    // Send the head and this many body bytes, then hold the connection open
    // until the server goes; -1 sends the whole body.
    int holdAfterBytes = -1;
  };
  struct Request {
    std::string method;
    std::string path;                                          // as on the request line, query included
    std::string version;                                       // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // in order received
    std::string body;
    // The value of the first header of that name (any letter case), or "".
    std::string Header(const std::string& name) const;
  };

  // On port, or on one that the system picks.
  explicit FakeHttpServer(int port = 0);
  ~FakeHttpServer() override;

  // 0 when listening failed.
  int port() const;
  // "http://127.0.0.1:<port>" + path; path should start with "/".
  std::string url(const std::string& path) const;

  void SetResponse(const std::string& path, Response response);
  void SetResponse(const std::string& path, int status, std::string body);
  // Answers a path from what the request holds.
  void SetHandler(const std::string& path, std::function<Response(const Request&)> handler);
  // The answer for paths without a canned response (404 and a short page by
  // default).
  void SetDefaultResponse(Response response);

  // Answers the requests held so far.
  void ReleaseHeld();

  const std::vector<Request>& requests() const { return requests_; }
  // Requests received for one path.
  int RequestCount(const std::string& path) const;
  void ClearRequests() { requests_.clear(); }
  // Runs the event loop until n requests have arrived or ms (real time) have
  // passed; true when they arrived.
  bool WaitForRequests(std::size_t n, int ms);
  // Connections accepted so far, with or without a request: a transfer that
  // was cancelled as soon as it started may connect and send nothing.
  int connections() const { return connections_; }
  // The same for n connections.
  bool WaitForConnections(int n, int ms);

 private:
  struct Connection;
  void OnNewConnection();
  void OnReadyRead(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const Response& response, const Request& request, int answered);
  // Runs the event loop until done() or ms (real time) have passed.
  static bool WaitFor(const std::function<bool()>& done, int ms);

  QTcpServer* server_ = nullptr;
  std::map<std::string, Response> responses_;
  std::map<std::string, std::function<Response(const Request&)>> handlers_;
  std::map<std::string, int> answered_;  // answers given per path, for drops and failures
  Response defaultResponse_;
  std::vector<Request> requests_;
  std::vector<std::function<void()>> held_;
  int connections_ = 0;
  std::map<QTcpSocket*, std::string> buffers_;
};

}  // namespace yz::test
