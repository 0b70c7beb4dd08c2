#include "support/fake_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace yz::test {
namespace {

std::string Lower(std::string s) {
  // Cast to unsigned char first, since tolower takes only values in that range.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips spaces and tabs at both ends, and a trailing carriage return.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // Any other status gets this generic reason phrase.
      return "Status";
  }
}

}  // namespace

// Matches names without regard to case and returns the first match; a missing header and an empty
// value both give an empty string.
std::string FakeHttpServer::Request::Header(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& [key, value] : headers) {
    if (Lower(key) == wanted) return value;
  }
  return {};
}

FakeHttpServer::FakeHttpServer(int port) : server_(new QTcpServer(this)) {
  defaultResponse_.status = 404;
  defaultResponse_.body = "<html><body>not found</body></html>";
  QObject::connect(server_, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
  server_->listen(QHostAddress(QStringLiteral("127.0.0.1")), static_cast<quint16>(port));
}

FakeHttpServer::~FakeHttpServer() {
  server_->close();
  // Aborting emits disconnected, whose handler edits buffers_: detach first.
  std::map<QTcpSocket*, std::string> open;
  open.swap(buffers_);
  for (auto& [socket, buffer] : open) {
    socket->disconnect(this);
    socket->abort();
  }
}

// Swapped out first: answers held while these run wait for the next release. Each answer checks
// that its socket still exists.
void FakeHttpServer::ReleaseHeld() {
  std::vector<std::function<void()>> held;
  held.swap(held_);
  for (const auto& answer : held) answer();
}

int FakeHttpServer::port() const { return server_->isListening() ? server_->serverPort() : 0; }

std::string FakeHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void FakeHttpServer::SetResponse(const std::string& path, Response response) { responses_[path] = std::move(response); }

void FakeHttpServer::SetResponse(const std::string& path, int status, std::string body) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  SetResponse(path, std::move(response));
}

void FakeHttpServer::SetHandler(const std::string& path, std::function<Response(const Request&)> handler) {
  handlers_[path] = std::move(handler);
}

void FakeHttpServer::SetDefaultResponse(Response response) { defaultResponse_ = std::move(response); }

int FakeHttpServer::RequestCount(const std::string& path) const {
  return static_cast<int>(
      std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.path == path; }));
}

// Runs the event loop in real time, at most 10 ms per round, until done holds or ms have passed,
// then checks done once more.
bool FakeHttpServer::WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

bool FakeHttpServer::WaitForRequests(std::size_t n, int ms) {
  return WaitFor([&] { return requests_.size() >= n; }, ms);
}

bool FakeHttpServer::WaitForConnections(int n, int ms) {
  return WaitFor([&] { return connections_ >= n; }, ms);
}

void FakeHttpServer::OnNewConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    ++connections_;
    buffers_[socket];
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      buffers_.erase(socket);
      socket->deleteLater();
    });
  }
}

void FakeHttpServer::OnReadyRead(QTcpSocket* socket) {
  auto it = buffers_.find(socket);
  if (it == buffers_.end()) return;
  const QByteArray chunk = socket->readAll();
  std::string& buffer = it->second;
  buffer.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));

  // One request per connection is enough for the program's client, which
  // never reuses a connection; further bytes after a complete request wait.
  const std::size_t headEnd = buffer.find("\r\n\r\n");
  if (headEnd == std::string::npos) return;
  Request request;
  const std::string head = buffer.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const std::size_t sp1 = requestLine.find(' ');
  // For "GET /a HTTP/1.1" this gives method GET, path /a and version HTTP/1.1; the path keeps any
  // query string, so matching by path is exact.
  const std::size_t sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
  request.method = requestLine.substr(0, sp1);
  if (sp1 != std::string::npos)
    request.path = requestLine.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
  if (sp2 != std::string::npos) request.version = requestLine.substr(sp2 + 1);
  std::size_t contentLength = 0;
  while (lineEnd != std::string::npos) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line =
        head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    lineEnd = next;
    const std::size_t colon = line.find(':');
    // Lines without a colon are skipped, not treated as errors.
    if (colon == std::string::npos) continue;
    std::string name = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    if (Lower(name) == "content-length")
      contentLength = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
    request.headers.emplace_back(std::move(name), std::move(value));
  }
  // Waits until the whole body has arrived; without Content-Length the body counts as empty.
  if (buffer.size() < headEnd + 4 + contentLength) return;
  request.body = buffer.substr(headEnd + 4, contentLength);
  buffer.erase(0, headEnd + 4 + contentLength);

  auto found = responses_.find(request.path);
  auto handler = handlers_.find(request.path);
  // A handler for the path wins over a fixed response, and both win over the default.
  const Response response = handler != handlers_.end()  ? handler->second(request)
                            : found != responses_.end() ? found->second
                                                        : defaultResponse_;
  // How many earlier requests this path has seen: the first gets 0. failTimes and dropTimes are
  // compared with it.
  const int answered = answered_[request.path]++;
  requests_.push_back(request);

  // A stalled request is recorded but never answered, and its connection stays open.
  if (response.stall) return;
  QPointer<QTcpSocket> guarded(socket);
  const auto answer = [this, guarded, response, request, answered] {
    if (guarded) Answer(guarded, response, request, answered);
  };
  if (response.held) {
    held_.push_back(answer);
  } else if (response.delayMs > 0) {
    QTimer::singleShot(response.delayMs, this, answer);
  } else {
    Answer(socket, response, request, answered);
  }
}

void FakeHttpServer::Answer(QTcpSocket* socket, const Response& response, const Request& request, int answered) {
  // The first failTimes requests of a path get failStatus and the body "failed".
  int status = answered < response.failTimes ? response.failStatus : response.status;
  std::string body = answered < response.failTimes ? std::string("failed") : response.body;
  std::string extra;
  const std::string range = request.Header("Range");
  // Only a plain 200 is ranged, and only the start offset after "bytes=" is read. For a 10-byte
  // body and "bytes=4-", it sends Content-Range bytes 4-9/10 with the last 6 bytes and status 206.
  // A start at or past the end sends the whole body as 200.
  if (status == 200 && !response.ignoreRange && range.rfind("bytes=", 0) == 0) {
    const std::size_t from = static_cast<std::size_t>(std::strtoull(range.c_str() + 6, nullptr, 10));
    if (from < body.size()) {
      extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
              std::to_string(body.size()) + "\r\n";
      body = body.substr(from);
      status = 206;
    }
  }
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  // The length is that of the whole (possibly ranged) body, even when less is sent below, so the
  // client sees the answer end early.
  if (!response.withoutLength) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n";
  out += extra;
  for (const std::string& header : response.headers) out += header + "\r\n";
  out += "\r\n";
  // The first dropTimes answers send the head and at most dropAfterBytes of the body, then reset
  // the connection.
  if (response.dropAfterBytes >= 0 && answered < response.dropTimes) {
    out += body.substr(0, std::min(body.size(), static_cast<std::size_t>(response.dropAfterBytes)));
    socket->write(out.data(), static_cast<qint64>(out.size()));
    socket->flush();
    socket->abort();
    return;
  }
  // Sends a part of the body and leaves the connection open, with no end.
  if (response.holdAfterBytes >= 0) {
    out += body.substr(0, std::min(body.size(), static_cast<std::size_t>(response.holdAfterBytes)));
    socket->write(out.data(), static_cast<qint64>(out.size()));
    socket->flush();
    return;
  }
  // Sends half the body and then resets the connection; these cases are checked in this order, so
  // drop comes before hold, and hold before closeEarly.
  if (response.closeEarly) {
    out += body.substr(0, body.size() / 2);
    socket->write(out.data(), static_cast<qint64>(out.size()));
    socket->flush();
    socket->abort();
    return;
  }
  out += body;
  socket->write(out.data(), static_cast<qint64>(out.size()));
  // A normal answer ends with an orderly close, as the Connection: close header announces.
  socket->disconnectFromHost();
}

}  // namespace yz::test
