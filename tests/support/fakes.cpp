/*
 * Test doubles for the platform's clock, random source, pump and dialogs; each installs itself
 * through its Set hook when built and clears that hook when destroyed. VirtualPump ties real and
 * virtual time: each Run lets Qt events run briefly, then advances the FakeClock and calls the
 * advance listeners. ScriptedDialogs records every question and answers from queues, with a fixed
 * default when a queue is empty. TempRunDir points the run directory at a fresh temporary folder
 * and deletes it afterwards.
 */
#include "support/fakes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/pump.h"

namespace yz::test {

FakeClock::FakeClock() { SetClock(this); }
FakeClock::~FakeClock() { SetClock(nullptr); }

// Only whole seconds count: 1'700'000'000'999 ms reads as second 1'700'000'000. gmtime_r reads it
// as UTC, and the fields are shifted back to a full year and a 1-based month.
LocalTime FakeClock::Local() const {
  const std::time_t secs = static_cast<std::time_t>(utcMs / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

// Only utcMs changes; monotonicMs keeps its value, so spans measured on the monotonic clock are
// not disturbed by setting the date.
void FakeClock::SetUtc(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm takes the fields as UTC, after year and month were shifted to tm's 1900-based and
  // 0-based form.
  utcMs = static_cast<int64_t>(timegm(&tm)) * 1000;
}

FakeRandom::FakeRandom() { SetRandom(this); }
FakeRandom::~FakeRandom() { SetRandom(nullptr); }

// Values come from next in order and are clamped: with next = {7}, Between(1, 5) returns 5, and a
// second call, next being empty, returns 1.
int FakeRandom::Between(int low, int high) {
  if (next.empty()) return low;
  int value = next.front();
  next.pop_front();
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

VirtualPump::VirtualPump(FakeClock& clock) : clock_(clock) { SetPump(this); }
VirtualPump::~VirtualPump() { SetPump(nullptr); }

void VirtualPump::Run(int ms) {
  // Give loopback traffic a moment of real time in every step, so a busy
  // machine does not see a virtual second pass before a reply could arrive.
  QCoreApplication::processEvents(QEventLoop::AllEvents, realSliceMs);
  QThread::usleep(300);
  QCoreApplication::processEvents(QEventLoop::AllEvents, realSliceMs);
  // The clock moves only after the real slices, so replies already on the loopback socket are read
  // before any virtual timeout can pass.
  clock_.Advance(ms);
  // A copy: a listener may wait (running this pump nested) or add and remove
  // listeners.
  const std::map<int, std::function<void()>> listeners = listeners_;
  // Handles grow from 1, so map order is the order added; a listener removed earlier in this pass
  // is skipped, and one added in this pass first runs on the next Run.
  for (const auto& [handle, listener] : listeners) {
    if (listeners_.count(handle) != 0) listener();
  }
}

int VirtualPump::AddAdvanceListener(std::function<void()> listener) {
  const int handle = nextListener_++;
  listeners_[handle] = std::move(listener);
  return handle;
}

void VirtualPump::RemoveAdvanceListener(int handle) { listeners_.erase(handle); }

ScriptedDialogs::ScriptedDialogs() { SetDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { SetDialogs(nullptr); }

void ScriptedDialogs::Message(QWidget*, const std::string& caption, const std::string& text, DialogIcon icon) {
  shown.push_back({caption, text, icon, false});
}

// Confirm marks its entry as OK/Cancel and Ask marks its own as Yes/No; both take their answer
// from the same answers queue.
bool ScriptedDialogs::Confirm(QWidget*, const std::string& caption, const std::string& text, DialogIcon icon) {
  shown.push_back({caption, text, icon, true});
  return NextAnswer();
}

bool ScriptedDialogs::Ask(QWidget*, const std::string& caption, const std::string& text, DialogIcon icon) {
  shown.push_back({caption, text, icon, false, true});
  return NextAnswer();
}

std::optional<std::size_t> ScriptedDialogs::Choose(QWidget*, const std::string& caption, const std::string& text,
                                                   DialogIcon icon, const std::vector<std::string>& buttons) {
  shown.push_back({caption, text, icon, false});
  choices.push_back(buttons);
  // With no pick queued the last button is chosen, for example index 2 of three, and with no
  // buttons nothing is; a queued nullopt is returned as is.
  if (picks.empty()) return buttons.empty() ? std::nullopt : std::optional<std::size_t>(buttons.size() - 1);
  const std::optional<std::size_t> pick = picks.front();
  picks.pop_front();
  return pick;
}

// The caption is not recorded; only the suggested path and the parent are.
std::optional<std::string> ScriptedDialogs::AskSavePath(QWidget* parent, const std::string&,
                                                        const std::string& suggestedPath) {
  saveQuestions.push_back(suggestedPath);
  saveParents.push_back(parent);
  if (savePaths.empty()) return std::nullopt;
  std::optional<std::string> answer = savePaths.front();
  savePaths.pop_front();
  return answer;
}

std::vector<std::string> ScriptedDialogs::AskOpenPaths(QWidget* parent, const std::string& caption, OpenKind kind) {
  openQuestions.push_back({parent, caption, kind});
  if (openAnswers.empty()) return {};
  std::vector<std::string> answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

bool ScriptedDialogs::NextAnswer() {
  // An empty queue answers true, that is OK or Yes.
  if (answers.empty()) return true;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

TempRunDir::TempRunDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "yz-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside pattern's buffer and returns it, or returns null, in which
  // case path_ keeps the pattern as it was.
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : pattern;
  SetRunDirectory(path_);
}

TempRunDir::~TempRunDir() {
  // The run directory is reset before the folder goes; the error_code overload keeps remove_all
  // from throwing when deletion fails.
  SetRunDirectory("");
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // trunc discards any earlier contents of the file.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  // A failed read yields the text "<missing>" in place of bytes, so tests can compare it like any
  // content.
  return bytes ? *bytes : std::string("<missing>");
}

}  // namespace yz::test
