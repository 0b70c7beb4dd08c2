// Downloads on the transfer thread from a fake HTTP server on this thread.

#include "platform/download_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <mutex>

#include "platform/files.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"

namespace yz {
namespace {

using test::FakeHttpServer;

// Events as the transfer thread reports them.
struct EventLog {
  std::mutex mutex;
  std::vector<std::pair<int32_t, int64_t>> events;
  int Count(int32_t kind) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const auto& e : events) n += e.first == kind ? 1 : 0;
    return n;
  }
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
    task_.SetRetryDelayCap(5);
    task_.options().onEvent = [this](int32_t kind, int32_t, int64_t value, int32_t, int32_t) {
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.events.emplace_back(kind, value);
      return 0;
    };
  }
  // Runs this thread's events (the server answers here) until the task has
  // reported its end.
  bool WaitForEnd(int ends = 1) {
    QElapsedTimer timer;
    timer.start();
    while (log_.Count(kDownloadEventEnded) < ends && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return log_.Count(kDownloadEventEnded) == ends;
  }
  std::string Target() const { return dir_.File("data.bin"); }

  test::TempRunDir dir_;
  FakeHttpServer server_;
  EventLog log_;
  DownloadTask task_;
  const std::string body_ = std::string(70000, 'x') + "end";
};

TEST_F(DownloadTaskTest, WholeFileLandsThroughItsPartFile) {
  test::WriteFile(Target(), "old");
  server_.SetResponse("/data.bin", 200, body_);
  EXPECT_EQ(task_.GetDoneLength(), 0);
  EXPECT_TRUE(task_.Start(server_.url("/data.bin"), Target(), static_cast<int64_t>(body_.size())));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(test::ReadFile(Target()) == body_);
  EXPECT_FALSE(FileExists(Target() + ".part"));
  EXPECT_EQ(log_.LastTotal(), static_cast<int64_t>(body_.size()));
  EXPECT_EQ(task_.GetDoneLength(), 0);
  EXPECT_EQ(task_.GetRetryCount(), 0);
  EXPECT_TRUE(task_.Succeeded());
  EXPECT_EQ(task_.options().retries, 5);
  EXPECT_EQ(task_.options().url, server_.url("/data.bin"));
}

TEST_F(DownloadTaskTest, DroppedTransferResumesWithARange) {
  FakeHttpServer::Response response;
  response.body = body_;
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

TEST_F(DownloadTaskTest, EventsOfAnEarlierTaskAreIgnored) {
  FakeHttpServer::Response stalled;
  stalled.stall = true;
  server_.SetResponse("/stalled", stalled);
  server_.SetResponse("/data.bin", 200, body_);
  // A copy shares the transfer: starting on it replaces the first task.
  DownloadTask copy = task_;
  task_.Start(server_.url("/stalled"), dir_.File("other.bin"));
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  copy.Start(server_.url("/data.bin"), Target());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(test::ReadFile(Target()) == body_);
  // Only the second task's end arrived; the first left nothing behind.
  EXPECT_EQ(log_.Count(kDownloadEventEnded), 1);
  EXPECT_FALSE(FileExists(dir_.File("other.bin")));
  EXPECT_EQ(task_.GetDoneLength(), 0);
}

TEST_F(DownloadTaskTest, StopKeepsThePartForResume) {
  FakeHttpServer::Response response;
  response.body = body_;
  response.dropAfterBytes = 1000;
  response.dropTimes = 100;
  server_.SetResponse("/data.bin", response);
  task_.SetRetryDelayCap(60000);
  task_.Start(server_.url("/data.bin"), Target());
  ASSERT_TRUE(server_.WaitForRequests(1, 10000));
  // The first attempt's bytes are in; the task now waits to retry.
  QElapsedTimer timer;
  timer.start();
  while (task_.GetRetryCount() == 0 && timer.elapsed() < 10000) QCoreApplication::processEvents();
  task_.Stop();
  EXPECT_TRUE(task_.GetTaskData());
  EXPECT_NE(task_.taskData().find(Target() + ".part"), std::string::npos);
  EXPECT_EQ(test::ReadFile(Target() + ".part"), body_.substr(0, 1000));
  EXPECT_FALSE(FileExists(Target()));

  response.dropAfterBytes = -1;
  server_.SetResponse("/data.bin", response);
  EXPECT_TRUE(task_.Resume());
  ASSERT_TRUE(WaitForEnd(2));
  EXPECT_TRUE(test::ReadFile(Target()) == body_);
  EXPECT_EQ(server_.requests().back().Header("Range"), "bytes=1000-");
}

}  // namespace
}  // namespace yz
