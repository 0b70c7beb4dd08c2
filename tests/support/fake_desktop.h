#pragma once
// The desktop's browser and program starter as the tests see them: each
// records what it was asked and answers as told.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/files.h"

namespace yz::test {

class RecordingUrlOpener final : public UrlOpener {
 public:
  RecordingUrlOpener() { SetUrlOpener(this); }
  ~RecordingUrlOpener() override { SetUrlOpener(nullptr); }
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class RecordingLauncher final : public ProcessLauncher {
 public:
  RecordingLauncher() { SetProcessLauncher(this); }
  ~RecordingLauncher() override { SetProcessLauncher(nullptr); }
  struct Call {
    std::string program;
    std::vector<std::string> arguments;
    std::string bytes;  // what the descriptor held: the bytes that would run
    unsigned mode = 0;  // its permission bits
  };
  bool Launch(int programFd, const std::string& program, const std::vector<std::string>& arguments) override {
    Call call{program, arguments, {}, 0};
    struct stat st {};
    if (fstat(programFd, &st) == 0) call.mode = st.st_mode & 07777;
    call.bytes = ReadDescriptor(programFd).value_or("<unreadable>");
    calls.push_back(std::move(call));
    return answer;
  }
  std::vector<Call> calls;
  bool answer = true;
};

}  // namespace yz::test
