#pragma once
// The desktop's browser and program starter as the tests see them: each
// records what it was asked and answers as told.

#include <string>
#include <vector>

#include "platform/desktop_services.h"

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
  };
  bool Launch(const std::string& program, const std::vector<std::string>& arguments) override {
    calls.push_back({program, arguments});
    return answer;
  }
  std::vector<Call> calls;
  bool answer = true;
};

}  // namespace yz::test
