#include "platform/desktop_services.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDebug>
#include <cerrno>

extern char** environ;

namespace yz {
namespace {

class UnopenedUrls final : public UrlOpener {
 public:
  bool Open(const std::string& url) override {
    qWarning().noquote() << "not opened:" << QString::fromStdString(url);
    return false;
  }
};

class UnstartedPrograms final : public ProcessLauncher {
 public:
  bool Launch(int, const std::string& program, const std::vector<std::string>&) override {
    qWarning().noquote() << "not started:" << QString::fromStdString(program);
    return false;
  }
};

// Runs in the grandchild, between fork and exec: only calls that are safe
// there. A script reads itself through /dev/fd, so a descriptor closed on
// exec is handed over as a copy that stays open.
[[noreturn]] void ExecuteDescriptor(int programFd, char* const argv[], int reportFd) {
  fexecve(programFd, argv, environ);
  if (errno == ENOENT) {
    const int copy = dup(programFd);
    if (copy >= 0) fexecve(copy, argv, environ);
  }
  const int error = errno;
  [[maybe_unused]] const ssize_t n = write(reportFd, &error, sizeof error);
  _exit(127);
}

class DescriptorLauncher final : public ProcessLauncher {
 public:
  bool Launch(int programFd, const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The exec's failure comes back through a pipe that a successful exec
    // closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
      close(report[0]);
      close(report[1]);
      return false;
    }
    if (child == 0) {
      // The child only starts the grandchild, so the new program is not ours
      // to wait for and outlives us.
      close(report[0]);
      setsid();
      const pid_t grandchild = fork();
      if (grandchild == 0) ExecuteDescriptor(programFd, argv.data(), report[1]);
      _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n = 0;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
  }
};

UnopenedUrls g_unopened;
UnstartedPrograms g_unstarted;
UrlOpener* g_defaultOpener = &g_unopened;
UrlOpener* g_opener = nullptr;
ProcessLauncher* g_defaultLauncher = &g_unstarted;
ProcessLauncher* g_launcher = nullptr;

}  // namespace

UrlOpener& CurrentUrlOpener() { return g_opener ? *g_opener : *g_defaultOpener; }
void SetUrlOpener(UrlOpener* opener) { g_opener = opener; }
void SetDefaultUrlOpener(UrlOpener* opener) { g_defaultOpener = opener ? opener : &g_unopened; }
ProcessLauncher& CurrentProcessLauncher() { return g_launcher ? *g_launcher : *g_defaultLauncher; }
void SetProcessLauncher(ProcessLauncher* launcher) { g_launcher = launcher; }
void SetDefaultProcessLauncher(ProcessLauncher* launcher) { g_defaultLauncher = launcher ? launcher : &g_unstarted; }

ProcessLauncher& SystemProcessLauncher() {
  static DescriptorLauncher launcher;
  return launcher;
}

}  // namespace yz
