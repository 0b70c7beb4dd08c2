#include "session/log.h"

#include <cstring>

#include "platform/clock.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

// Lines logged while no view has shown the log yet, under the same line
// limit as the view. Dropped lines are passed over by an offset and removed from the
// text now and then, not with every line.
class EarlyLines {
 public:
  void Append(std::string_view text) {
    text_.append(text);
    for (const char c : text) {
      if (c == '\n') ++lines_;
    }
    while (lines_ > kMaxLogLines) {
      const void* newline = std::memchr(text_.data() + head_, '\n', text_.size() - head_);
      head_ = static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data()) + 1;
      --lines_;
    }
    if (head_ > text_.size() / 2) {
      text_.erase(0, head_);
      head_ = 0;
    }
  }
  std::string_view Text() const { return std::string_view(text_).substr(head_); }
  void Clear() {
    text_.clear();
    text_.shrink_to_fit();
    head_ = 0;
    lines_ = 0;
  }

 private:
  std::string text_;
  std::size_t head_ = 0;   // where the kept text begins
  std::size_t lines_ = 0;  // line ends in the kept text
};

EarlyLines g_early;
LogStore* g_store = nullptr;

}  // namespace

std::string CurrentTimeText() {
  const LocalTime now = CurrentClock().Local();
  std::string out;
  AppendTwoDigits(out, now.hour);
  out += ':';
  AppendTwoDigits(out, now.minute);
  out += ':';
  AppendTwoDigits(out, now.second);
  return out;
}

std::string FormatLogLines(std::string_view stamp, std::string_view text) {
  if (text.empty()) return {};
  std::string out;
  out.reserve(text.size() + stamp.size() * 2 + 8);
  out.append(stamp).append("->");
  for (const char c : text) {
    if (c == '<') {
      out.append("\r\n").append(stamp).append("->");
    } else {
      out += c;
    }
  }
  out.append("\r\n");
  return out;
}

std::string OneLogLineText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out.append("＜");
    } else {
      out += c;
    }
  }
  return out;
}

void AppendLogRaw(std::string_view text) {
  if (text.empty()) return;
  if (g_store) {
    g_store->Append(text);
  } else {
    g_early.Append(text);
  }
}

void AppendLog(const SessionContext& /*session*/, std::string_view text) {
  AppendLogRaw(FormatLogLines(CurrentTimeText(), text));
}

void SetLogStore(LogStore* store) {
  if (store == g_store) return;
  if (store) {
    store->Append(g_store ? g_store->Text() : std::string(g_early.Text()));
  } else if (g_store) {
    g_early.Append(g_store->Text());
  }
  g_early.Clear();
  g_store = store;
}

std::string LogText() { return g_store ? g_store->Text() : std::string(g_early.Text()); }

void ClearLog() {
  g_early.Clear();
  if (g_store) g_store->Clear();
}

}  // namespace yz
