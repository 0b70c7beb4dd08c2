#pragma once
// Fakes shared by the tests: a clock and random source under test control, a
// pump that runs in virtual time, message boxes that answer by script, and a
// temporary run directory.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/pump.h"

namespace yz::test {

class FakeClock final : public Clock {
 public:
  FakeClock();
  ~FakeClock() override;
  int64_t MonotonicMs() const override { return monotonicMs; }
  int64_t UtcMilliseconds() const override { return utcMs; }
  LocalTime Local() const override;
  void Advance(int64_t ms) {
    monotonicMs += ms;
    utcMs += ms;
  }
  // Local time equals UTC here: the tests run with TZ=UTC.
  void SetUtc(int year, int month, int day, int hour, int minute, int second);

  int64_t monotonicMs = 1'000'000;
  int64_t utcMs = 1'700'000'000'000;
};

class FakeRandom final : public Random {
 public:
  FakeRandom();
  ~FakeRandom() override;
  int Between(int low, int high) override;
  std::deque<int> next;  // values to return, clamped into range; low when empty
};

// Advances the fake clock by the time asked while still letting real events
// (sockets, queued calls) run for a moment.
class VirtualPump final : public Pump {
 public:
  explicit VirtualPump(FakeClock& clock);
  ~VirtualPump() override;
  void Run(int ms) override;
  void Wake() override {}
  int realSliceMs = 2;

  // Called after every advance of the clock, in the order added: virtual
  // timers and the fake game server's delayed writes run from here. The
  // handle is for RemoveAdvanceListener.
  int AddAdvanceListener(std::function<void()> listener);
  void RemoveAdvanceListener(int handle);

 private:
  FakeClock& clock_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

class ScriptedDialogs final : public Dialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;
  struct Shown {
    std::string caption, text;
    DialogIcon icon;
    bool confirm;        // OK and Cancel
    bool yesNo = false;  // Yes and No
  };
  void Message(QWidget*, const std::string& caption, const std::string& text, DialogIcon icon) override;
  bool Confirm(QWidget*, const std::string& caption, const std::string& text, DialogIcon icon) override;
  bool Ask(QWidget*, const std::string& caption, const std::string& text, DialogIcon icon) override;
  std::vector<Shown> shown;
  std::deque<bool> answers;  // for Confirm and Ask, in the order asked; true when empty
  std::optional<std::size_t> Choose(QWidget*, const std::string& caption, const std::string& text, DialogIcon icon,
                                    const std::vector<std::string>& buttons) override;
  std::vector<std::vector<std::string>> choices;  // the buttons offered, in the order asked
  std::deque<std::optional<std::size_t>> picks;   // the answers; the last button when empty
  std::optional<std::string> AskSavePath(QWidget*, const std::string& caption,
                                         const std::string& suggestedPath) override;
  std::vector<std::string> saveQuestions;            // the suggested paths, in the order asked
  std::vector<const QWidget*> saveParents;           // the window each was asked over (compared, never read)
  std::deque<std::optional<std::string>> savePaths;  // the answers; cancelled when empty
  std::vector<std::string> AskOpenPaths(QWidget* parent, const std::string& caption, OpenKind kind) override;
  struct OpenQuestion {
    QWidget* parent;
    std::string caption;
    OpenKind kind;
  };
  std::vector<OpenQuestion> openQuestions;           // in the order asked
  std::deque<std::vector<std::string>> openAnswers;  // the answers; cancelled when empty
  void KeepSaveFolder(const std::string& folder) override { keptFolders.push_back(folder); }
  std::vector<std::string> keptFolders;  // folders saved in, in order

 private:
  bool NextAnswer();
};

// A fresh empty folder used as the run directory for the test's lifetime.
class TempRunDir {
 public:
  TempRunDir();
  ~TempRunDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Writes bytes to a file, creating folders.
void WriteFile(const std::string& path, const std::string& bytes);
// A file's bytes; "<missing>" when there is no file to read.
std::string ReadFile(const std::string& path);

}  // namespace yz::test
