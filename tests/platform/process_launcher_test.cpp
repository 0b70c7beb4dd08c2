// The real program starter: it runs what an open descriptor holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cstdio>
#include <thread>

#include "platform/desktop_services.h"
#include "support/fakes.h"

namespace yz {
namespace {

std::string Script(const std::string& marker, const std::string& word) {
  return "#!/bin/sh\necho \"" + word + " $1 $2\" > '" + marker + "'\n";
}

// The started program runs on its own: wait a little for its mark.
std::string WaitForFile(const std::string& path) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 10000) {
    const std::string text = test::ReadFile(path);
    if (text != "<missing>" && !text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "<missing>";
}

TEST(ProcessLauncherTest, StartsTheOpenedFileNotWhatStandsAtItsPathLater) {
  test::TempRunDir dir;
  const std::string program = dir.File("new_program");
  const std::string marker = dir.File("ran");
  test::WriteFile(program, Script(marker, "opened"));
  const int fd = open(program.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0755), 0);
  // Another file takes the path after the descriptor was opened.
  test::WriteFile(program + ".swap", Script(marker, "replaced"));
  chmod((program + ".swap").c_str(), 0755);
  ASSERT_EQ(std::rename((program + ".swap").c_str(), program.c_str()), 0);

  EXPECT_TRUE(SystemProcessLauncher().Launch(fd, program, {"copy", "/old/yanzhou"}));
  close(fd);
  EXPECT_EQ(WaitForFile(marker), "opened copy /old/yanzhou\n");
}

TEST(ProcessLauncherTest, FileThatCannotRunIsNotStarted) {
  test::TempRunDir dir;
  const std::string data = dir.File("data");
  test::WriteFile(data, "not a program");
  const int fd = open(data.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0600), 0);
  EXPECT_FALSE(SystemProcessLauncher().Launch(fd, data, {}));
  close(fd);
}

}  // namespace
}  // namespace yz
