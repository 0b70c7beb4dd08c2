// Downloads on the transfer thread from a fake HTTP server on this thread.

#include "platform/download_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <mutex>
#include <optional>

#include "platform/files.h"
#include "support/fake_http_server.h"
#include "support/fake_update_server.h"
#include "support/fakes.h"

namespace yz {
namespace {

using test::FakeHttpServer;

// A server that writes its answers by hand, as a hostile one would: a body
// without a length that ends when the connection closes, a length other
// than the body's, a connection held open, bytes trickling one at a time.
// A request with "Range: bytes=N-" gets the rest of the file from N on.
class RawHttpServer {
 public:
  // Answer reads this script afresh on each request, so a test can change it between two downloads
  // from the same server, as TrickleBelowTheLowestRateEndsWithinTheWindows does.
  struct Script {
    std::string file;                  // the whole file
    std::optional<int64_t> announced;  // the file length the head claims; none: no Content-Length
    int64_t sendBytes = -1;            // bytes sent of what was asked; -1: all of it
    bool hold = false;                 // keep the connection open once the bytes are out
    int trickleMs = 0;                 // one byte every this many ms
  };

  // Each accepted connection gets its own buffer, which keeps growing across readyRead calls until
  // the request head is complete. The buffer is then answered and emptied, so a second request on
  // the same connection is read from scratch.
  RawHttpServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto buffer = std::make_shared<std::string>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
          buffer->append(socket->readAll().toStdString());
          // A head can arrive in pieces; nothing is answered until the blank line that ends it has
          // come in.
          if (buffer->find("\r\n\r\n") == std::string::npos) return;
          Answer(socket, *buffer);
          buffer->clear();
        });
      }
    });
    // Port 0 lets the system choose a free port, which url() reads back through serverPort().
    server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }

  Script script;
  // Tests count requests through this vector's size and check where each retry resumed.
  std::vector<std::string> ranges;  // the Range header of each request, "" when none

 private:
  void Answer(QTcpSocket* socket, const std::string& request) {
    int64_t from = 0;
    std::string range;
    const std::size_t at = request.find("Range: bytes=");
    if (at != std::string::npos) {
      // The offset 7 skips "Range: " and keeps "bytes=N-"; the offset 6 then skips "bytes=". For
      // "Range: bytes=30000-", range is "bytes=30000-" and stoll stops at the dash, giving 30000.
      range = request.substr(at + 7, request.find("\r\n", at) - at - 7);
      from = std::stoll(range.substr(6));
    }
    ranges.push_back(range);
    // A range that starts at 0 is answered like a plain request, with 200 and no Content-Range.
    std::string head = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    const int64_t size = static_cast<int64_t>(script.file.size());
    if (from > 0) {
      // For a 5000-byte file asked from 1000, this gives "Content-Range: bytes 1000-4999/5000".
      head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" +
              std::to_string(size) + "\r\n";
    }
    // The length sent is the announced size minus the offset, not the size of the body actually
    // sent. This is how "10 GiB announced" claims far more than the 2000 bytes it delivers.
    if (script.announced) head += "Content-Length: " + std::to_string(*script.announced - from) + "\r\n";
    // The head says close even when hold keeps the socket open, so only the client's own limits
    // can end such a transfer.
    head += "Connection: close\r\n\r\n";
    socket->write(head.data(), static_cast<qint64>(head.size()));
    std::string body = script.file.substr(static_cast<std::size_t>(from));
    // sendBytes counts from the requested offset, not from the start of the file.
    if (script.sendBytes >= 0) body.resize(std::min(body.size(), static_cast<std::size_t>(script.sendBytes)));
    // Copied because the trickle lambda outlives this call, and the script may be changed before
    // it finishes.
    const bool hold = script.hold;
    if (script.trickleMs <= 0) {
      socket->write(body.data(), static_cast<qint64>(body.size()));
      if (!hold) socket->disconnectFromHost();
      return;
    }
    // The timer is a child of the socket, so it is deleted along with it. It also stops on
    // disconnect, so no byte is written to a closed connection.
    auto* timer = new QTimer(socket);
    QObject::connect(socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
    auto left = std::make_shared<std::string>(std::move(body));
    // Each tick sends one byte and drops it from the shared remainder. Once nothing is left, the
    // timer stops and the connection closes, unless hold is set.
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, left, hold] {
      if (left->empty()) {
        timer->stop();
        if (!hold) socket->disconnectFromHost();
        return;
      }
      socket->write(left->data(), 1);
      left->erase(0, 1);
    });
    // At 50 ms a byte, the 100000-byte file in the trickle test would take 5000 seconds to send in
    // full.
    timer->start(script.trickleMs);
  }

  QTcpServer server_;
};

// Events as the transfer thread reports them.
struct EventLog {
  // onEvent runs on the transfer thread while the test thread reads the log, so every access takes
  // this lock.
  std::mutex mutex;
  // Each pair is an event kind and its value; the callback's other arguments are dropped.
  std::vector<std::pair<int32_t, int64_t>> events;
  int Count(int32_t kind) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const auto& e : events) n += e.first == kind ? 1 : 0;
    return n;
  }
  // Returns the value of the most recent total event, or -1 if none has arrived.
  int64_t LastTotal() {
    std::lock_guard<std::mutex> lock(mutex);
    int64_t total = -1;
    for (const auto& e : events) {
      if (e.first == kDownloadEventTotal) total = e.second;
    }
    return total;
  }
};

class DownloadTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the wait before each retry short so retry cases end quickly. StopKeepsThePartForResume
    // raises it to 60000 so the task is still waiting when Stop comes.
    task_.SetRetryDelayCap(5);
    // The callback returns 0 after logging.
    task_.options().onEvent = [this](int32_t kind, int32_t, int64_t value, int32_t, int32_t) {
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.events.emplace_back(kind, value);
      return 0;
    };
  }
  // Runs this thread's events (the server answers here) until the task has
  // reported its end.
  bool WaitForEnd(int ends = 1) {
    // The wait processes this thread's events 10 ms at a time for up to 20 s. The result is true
    // only if exactly `ends` end events arrived, so a surplus end also fails.
    QElapsedTimer timer;
    timer.start();
    while (log_.Count(kDownloadEventEnded) < ends && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return log_.Count(kDownloadEventEnded) == ends;
  }
  std::string Target() const { return dir_.File("data.bin"); }
  void ClearEvents() {
    std::lock_guard<std::mutex> lock(log_.mutex);
    log_.events.clear();
  }

  test::TempRunDir dir_;
  FakeHttpServer server_;
  EventLog log_;
  // Members are destroyed in reverse order, so the task goes first, before the log its callback
  // writes to and the server it may still be talking to.
  DownloadTask task_;
  // That is 70003 bytes, longer than both drop points used below (30000 and 1000). The tail "end"
  // shows that the last bytes arrived.
  const std::string body_ = std::string(70000, 'x') + "end";
};

TEST_F(DownloadTaskTest, WholeFileLandsThroughItsPartFile) {
  // The old content proves that the target is replaced only as a whole.
  test::WriteFile(Target(), "old");
  server_.SetResponse("/data.bin", 200, body_);
  EXPECT_EQ(task_.GetDoneLength(), 0);
  EXPECT_TRUE(task_.Start(server_.url("/data.bin"), Target(), static_cast<int64_t>(body_.size())));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(test::ReadFile(Target()) == body_);
  EXPECT_FALSE(FileExists(Target() + ".part"));
  EXPECT_EQ(log_.LastTotal(), static_cast<int64_t>(body_.size()));
  // The done length is 0 both before the start and after a finished download.
  EXPECT_EQ(task_.GetDoneLength(), 0);
  EXPECT_EQ(task_.GetRetryCount(), 0);
  EXPECT_TRUE(task_.Succeeded());
  EXPECT_EQ(task_.options().retries, 5);
  EXPECT_EQ(task_.options().url, server_.url("/data.bin"));
}

TEST_F(DownloadTaskTest, DroppedTransferResumesWithARange) {
  FakeHttpServer::Response response;
  response.body = body_;
  // The server cuts the first answer after 30000 bytes. The retry asks for the rest, so exactly
  // two requests are made and one retry is counted.
  response.dropAfterBytes = 30000;
  server_.SetResponse("/data.bin", response);
  task_.Start(server_.url("/data.bin"), Target(), static_cast<int64_t>(body_.size()));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(test::ReadFile(Target()) == body_);
  ASSERT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(server_.requests()[1].Header("Range"), "bytes=30000-");
  EXPECT_EQ(task_.GetRetryCount(), 1);
  EXPECT_EQ(log_.LastTotal(), static_cast<int64_t>(body_.size()));
  EXPECT_EQ(log_.Count(kDownloadEventEnded), 1);
}

// Each case gives the number of requests the server should see and the number of retries counted.
// All are started with a listed size of 4, so even the 3-byte "abc" answer is refused.
TEST_F(DownloadTaskTest, FailuresLeaveTheTargetAsItWas) {
  const struct {
    const char* name;
    std::function<std::string(FakeHttpServer&)> setUp;
    std::size_t requests;
    int retries;
  } cases[] = {
      {"server error until given up",
       [](FakeHttpServer& s) {
         FakeHttpServer::Response r;
         r.body = "new";
         // The server keeps failing, so there are one first try and five retries (the default
         // retries is 5), which makes 6 requests.
         r.failTimes = 100;
         s.SetResponse("/f", r);
         return s.url("/f");
       },
       6, 5},
      {"not found", [](FakeHttpServer& s) { return s.url("/missing"); }, 1, 0},
      {"not a web address", [](FakeHttpServer&) { return std::string("file:///etc/hostname"); }, 0, 0},
      {"redirect to a file",
       [](FakeHttpServer& s) {
         FakeHttpServer::Response r;
         r.status = 302;
         r.headers = {"Location: file:///etc/hostname"};
         // The 302 is fetched once; its file location is not followed, so one request is made and
         // there are no retries.
         s.SetResponse("/moved", r);
         return s.url("/moved");
       },
       1, 0},
      {"size other than listed",
       [](FakeHttpServer& s) {
         s.SetResponse("/short", 200, "abc");
         return s.url("/short");
       },
       1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server and task are shared by all cases, so requests and events are reset each time.
    server_.ClearRequests();
    {
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.events.clear();
    }
    test::WriteFile(Target(), "old");
    task_.Start(c.setUp(server_), Target(), 4);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(test::ReadFile(Target()), "old");
    EXPECT_FALSE(FileExists(Target() + ".part"));
    EXPECT_EQ(server_.requests().size(), c.requests);
    EXPECT_EQ(task_.GetRetryCount(), c.retries);
    EXPECT_FALSE(task_.Succeeded());
    EXPECT_EQ(task_.GetDoneLength(), 0);
  }
}

// The first task stalls on /stalled; the copy then starts /data.bin on the shared transfer.
TEST_F(DownloadTaskTest, EventsOfAnEarlierTaskAreIgnored) {
  FakeHttpServer::Response stalled;
  stalled.stall = true;
  server_.SetResponse("/stalled", stalled);
  server_.SetResponse("/data.bin", 200, body_);
  // A copy shares the transfer: starting on it replaces the first task.
  DownloadTask copy = task_;
  task_.Start(server_.url("/stalled"), dir_.File("other.bin"));
  // Starting the copy only after the stalled request has arrived means the first task was truly in
  // flight when it was replaced.
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  copy.Start(server_.url("/data.bin"), Target());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(test::ReadFile(Target()) == body_);
  // Only the second task's end arrived; the first left nothing behind.
  EXPECT_EQ(log_.Count(kDownloadEventEnded), 1);
  // The stalled task's target was never created.
  EXPECT_FALSE(FileExists(dir_.File("other.bin")));
  EXPECT_EQ(task_.GetDoneLength(), 0);
}

TEST_F(DownloadTaskTest, StopKeepsThePartForResume) {
  FakeHttpServer::Response response;
  response.body = body_;
  response.dropAfterBytes = 1000;
  // Every attempt is cut after 1000 bytes, so the task can only sit in its retry wait.
  response.dropTimes = 100;
  server_.SetResponse("/data.bin", response);
  task_.SetRetryDelayCap(60000);
  task_.Start(server_.url("/data.bin"), Target());
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  // The first attempt's bytes are in; the task now waits to retry.
  QElapsedTimer timer;
  timer.start();
  while (task_.GetRetryCount() == 0 && timer.elapsed() < 10000) QCoreApplication::processEvents();
  // The retry count turning nonzero shows the first attempt is over and the task is waiting.
  // Stopping now must keep the 1000 bytes already received.
  task_.Stop();
  // The saved task data names the part file, which Resume uses to continue.
  EXPECT_TRUE(task_.GetTaskData());
  EXPECT_NE(task_.taskData().find(Target() + ".part"), std::string::npos);
  EXPECT_EQ(test::ReadFile(Target() + ".part"), body_.substr(0, 1000));
  EXPECT_FALSE(FileExists(Target()));

  // The local response is a copy; setting it again makes the server send everything from now on.
  response.dropAfterBytes = -1;
  server_.SetResponse("/data.bin", response);
  EXPECT_TRUE(task_.Resume());
  // The log is not cleared after Stop, and Stop already logged one end, so the resumed run's end
  // makes two.
  ASSERT_TRUE(WaitForEnd(2));
  EXPECT_TRUE(test::ReadFile(Target()) == body_);
  EXPECT_EQ(server_.requests().back().Header("Range"), "bytes=1000-");
}

TEST_F(DownloadTaskTest, NothingPastTheListedSizeIsKept) {
  const int64_t listed = 1000;
  const std::string longBody(300000, 'x');
  const struct {
    const char* name;
    RawHttpServer::Script script;
    DownloadResult result;
  } cases[] = {
      // The connection stays open: only the size rule can end these.
      {"longer body, no length", {longBody, std::nullopt, -1, true, 0}, DownloadResult::WrongSize},
      {"longer body as announced", {longBody, 300000, -1, true, 0}, DownloadResult::WrongSize},
      {"10 GiB announced", {longBody, int64_t{10} << 30, 2000, true, 0}, DownloadResult::WrongSize},
      {"shorter length announced", {std::string(999, 'x'), 999, -1, false, 0}, DownloadResult::WrongSize},
      {"listed size, no length", {std::string(1000, 'y'), std::nullopt, -1, false, 0}, DownloadResult::Complete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case, destroyed at the end of each pass.
    RawHttpServer server;
    server.script = c.script;
    ClearEvents();
    test::WriteFile(Target(), "old");
    QElapsedTimer timer;
    timer.start();
    task_.Start(server.url("/data.bin"), Target(), listed);
    ASSERT_TRUE(WaitForEnd());
    // Well before the stall limit would end a held connection.
    EXPECT_LT(timer.elapsed(), task_.options().stallTimeoutMs);
    EXPECT_EQ(task_.Result(), c.result);
    EXPECT_EQ(test::ReadFile(Target()), c.result == DownloadResult::Complete ? std::string(1000, 'y') : "old");
    EXPECT_FALSE(FileExists(Target() + ".part"));
    // A server that sends too much is not asked again.
    EXPECT_EQ(server.ranges.size(), 1u);
    EXPECT_EQ(task_.GetRetryCount(), 0);
  }
}

TEST_F(DownloadTaskTest, UnlistedSizeIsBoundByTheCeiling) {
  RawHttpServer server;
  // There is no Content-Length, the connection is held, and no size is listed in Start, so only
  // maxFileBytes (4096) can stop the 5000 bytes.
  server.script = {std::string(5000, 'x'), std::nullopt, -1, true, 0};
  task_.options().maxFileBytes = 4096;
  test::WriteFile(Target(), "old");
  task_.Start(server.url("/data.bin"), Target());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(task_.Result(), DownloadResult::WrongSize);
  EXPECT_EQ(test::ReadFile(Target()), "old");
  EXPECT_FALSE(FileExists(Target() + ".part"));
}

TEST_F(DownloadTaskTest, TrickleBelowTheLowestRateEndsWithinTheWindows) {
  // One byte every 50 ms never trips the stall limit, so without a lowest
  // rate this file would take well over an hour.
  RawHttpServer server;
  const std::string file(100000, 'x');
  // 100000 bytes at one byte per 50 ms is far below what a 300 ms window allows.
  server.script = {file, static_cast<int64_t>(file.size()), -1, false, 50};
  task_.options().lowSpeedWindowMs = 300;
  test::WriteFile(Target(), "old");
  QElapsedTimer timer;
  timer.start();
  task_.Start(server.url("/data.bin"), Target(), static_cast<int64_t>(file.size()));
  ASSERT_TRUE(WaitForEnd());
  // Six attempts of one window each, and some slack for a loaded machine.
  EXPECT_LT(timer.elapsed(), 15000);
  EXPECT_EQ(task_.Result(), DownloadResult::Failed);
  // Five retries plus the first attempt give the six requests below.
  EXPECT_EQ(task_.GetRetryCount(), 5);
  ASSERT_EQ(server.ranges.size(), 6u);
  // Each retry goes on from the bytes already in.
  EXPECT_EQ(server.ranges[1].rfind("bytes=", 0), 0u);
  EXPECT_EQ(test::ReadFile(Target()), "old");
  EXPECT_FALSE(FileExists(Target() + ".part"));

  // The same window leaves a fast server alone.
  server.script = {file, static_cast<int64_t>(file.size()), -1, false, 0};
  ClearEvents();
  task_.Start(server.url("/data.bin"), Target(), static_cast<int64_t>(file.size()));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(task_.Result(), DownloadResult::Complete);
  EXPECT_TRUE(test::ReadFile(Target()) == file);
}

TEST_F(DownloadTaskTest, SignedFileLandsOnlyWhenItsSignatureVerifies) {
  const test::Ed25519Signer signer;
  const test::Ed25519Signer stranger;
  // The signer gives its public key in base64; the task wants the raw key bytes.
  const QByteArray key = QByteArray::fromBase64(QByteArray::fromStdString(signer.PublicKeyBase64()));
  task_.options().signatureKey = key.toStdString();
  const struct {
    const char* name;
    int sigStatus;
    std::string signature;
    DownloadResult result;
  } cases[] = {
      {"signed", 200, signer.Sign(body_), DownloadResult::Complete},
      {"no signature", 404, "", DownloadResult::Unsigned},
      {"signature of other bytes", 200, signer.Sign("other"), DownloadResult::Unsigned},
      {"another key's signature", 200, stranger.Sign(body_), DownloadResult::Unsigned},
      {"signature file too long", 200, signer.Sign(body_) + std::string(100, 'x'), DownloadResult::Unsigned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEvents();
    test::WriteFile(Target(), "old");
    server_.SetResponse("/data.bin", 200, body_);
    // The signature is fetched from the file's address with ".sig" appended.
    server_.SetResponse("/data.bin.sig", c.sigStatus, c.signature);
    task_.Start(server_.url("/data.bin"), Target(), static_cast<int64_t>(body_.size()));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(task_.Result(), c.result);
    EXPECT_TRUE(test::ReadFile(Target()) == (c.result == DownloadResult::Complete ? body_ : "old"));
    EXPECT_FALSE(FileExists(Target() + ".part"));
  }
}

TEST_F(DownloadTaskTest, StopEndsAWaitForTheSignatureAtOnce) {
  const test::Ed25519Signer signer;
  task_.options().signatureKey =
      QByteArray::fromBase64(QByteArray::fromStdString(signer.PublicKeyBase64())).toStdString();
  server_.SetResponse("/data.bin", 200, body_);
  FakeHttpServer::Response silent;
  silent.stall = true;
  server_.SetResponse("/data.bin.sig", silent);
  test::WriteFile(Target(), "old");
  task_.Start(server_.url("/data.bin"), Target(), static_cast<int64_t>(body_.size()));
  // Two requests means the data is in and the task is now waiting on the silent signature.
  ASSERT_TRUE(server_.WaitForRequests(2, 10000));
  QElapsedTimer timer;
  timer.start();
  task_.Stop();
  // Stop must not wait for the stalled signature request.
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_EQ(task_.Result(), DownloadResult::Stopped);
  EXPECT_EQ(test::ReadFile(Target()), "old");
}

}  // namespace
}  // namespace yz
