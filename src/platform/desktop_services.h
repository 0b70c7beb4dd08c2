#pragma once
// Opening a web address in the desktop's browser and starting another
// program: services like Dialogs, so tests never open or start anything.
// The model's own defaults do neither (they write what was asked to the
// program's log output and report failure); the program installs the real
// ones when it starts.

#include <string>
#include <vector>

namespace yz {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Opens url in the desktop's browser; false when nothing opened.
  virtual bool Open(const std::string& url) = 0;
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts the program file that the open descriptor programFd holds, not
  // whatever stands at its path by then, with these arguments (no shell),
  // detached from this one; program is its path, the new program's own
  // name. True when it started.
  virtual bool Launch(int programFd, const std::string& program, const std::vector<std::string>& arguments) = 0;
};

UrlOpener& CurrentUrlOpener();
void SetUrlOpener(UrlOpener* opener);         // nullptr restores the default
void SetDefaultUrlOpener(UrlOpener* opener);  // nullptr restores the model's own
ProcessLauncher& CurrentProcessLauncher();
void SetProcessLauncher(ProcessLauncher* launcher);         // nullptr restores the default
void SetDefaultProcessLauncher(ProcessLauncher* launcher);  // nullptr restores the model's own

// The real launcher: fork and execute the descriptor.
ProcessLauncher& SystemProcessLauncher();

}  // namespace yz
