#include "platform/ini.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace yz {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "[name]" gives name; anything else gives nothing.
bool SectionName(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  *name = Trim(line.substr(1, close - 1));
  return true;
}

bool KeyValue(std::string_view line, std::string_view* key, std::string_view* value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

// A line kept as its original bytes is neither a section nor a key.
bool SectionName(const IniFile::Line& line, std::string_view* name) {
  return !line.opaque && SectionName(line.text, name);
}
bool KeyValue(const IniFile::Line& line, std::string_view* key, std::string_view* value) {
  return !line.opaque && KeyValue(line.text, key, value);
}

}  // namespace

namespace {

std::mutex g_warningMutex;
IniLineWarning g_lineWarning;

bool IsAscii(std::string_view line) {
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A file is UTF-8 when its lines with other than ASCII are UTF-8, all but a
// few: one stray byte in a comment, or a file cut inside a character, must
// not turn every Chinese key of a UTF-8 file into GBK mojibake. A GBK file's
// Chinese lines are almost never valid UTF-8 by chance. Only a line that
// reads as GBK speaks for GBK: a line that is neither stays as its bytes
// whatever the file is, so it must not decide how the rest is read (and a
// saved file then reads back as it was saved).
bool LooksLikeUtf8(std::size_t utf8Lines, std::size_t gbkLines) {
  return utf8Lines > gbkLines && gbkLines <= std::max<std::size_t>(2, utf8Lines / 10);
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The line decoded from GB18030, or nothing when it holds bytes that are
// not GB18030.
std::optional<std::string> DecodeGbkLine(std::string_view line) {
  std::string text = Gb18030ToUtf8(line);
  if (text.find(kReplacementCharacter) != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace

void SetIniLineWarning(IniLineWarning warning) {
  const std::lock_guard<std::mutex> lock(g_warningMutex);
  g_lineWarning = std::move(warning);
}

IniFile IniFile::Load(const std::string& path) {
  IniFile ini;
  ini.path_ = path;
  const auto bytes = ReadWholeFile(path);
  if (!bytes) {
    ini.unreadable_ = PathTaken(path);
    return ini;
  }
  std::string_view text = *bytes;
  // A byte-order mark is not written back; nor are the marks after it.
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t firstBreak = text.find('\n');
  if (firstBreak != std::string_view::npos && (firstBreak == 0 || text[firstBreak - 1] != '\r')) ini.lineEnd_ = "\n";
  ini.endsWithLineEnd_ = text.empty() || text.back() == '\n';
  // Each line is looked at once: what it is, and its GB18030 reading when
  // it has one, for the file's decision and then for its own text.
  struct RawLine {
    std::string_view bytes;
    bool ascii = false;
    bool utf8 = false;
    std::optional<std::string> gbk;
  };
  std::vector<RawLine> raw;
  std::size_t utf8Lines = 0;
  std::size_t gbkLines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view bytes = text.substr(start, end - start);
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    RawLine line{bytes, IsAscii(bytes), false, std::nullopt};
    if (!line.ascii) {
      line.utf8 = IsValidUtf8(bytes);
      line.gbk = DecodeGbkLine(bytes);
      if (line.utf8) {
        ++utf8Lines;
      } else if (line.gbk) {
        ++gbkLines;
      }
    }
    raw.push_back(std::move(line));
    start = end + 1;
  }
  const bool utf8 = LooksLikeUtf8(utf8Lines, gbkLines);
  std::vector<int> badLines;
  for (RawLine& line : raw) {
    Line entry;
    if (line.ascii || (utf8 && line.utf8)) {
      entry.text = line.bytes;
    } else if (!utf8 && line.gbk) {
      entry.text = std::move(*line.gbk);
    } else if (!utf8 && line.utf8) {
      // Not GBK, but UTF-8: a line added by a newer version.
      entry.text = line.bytes;
    } else {
      // Bytes that are not the file's encoding: the line is kept as it was.
      entry.opaque = true;
      entry.text = line.bytes;
      badLines.push_back(static_cast<int>(ini.lines_.size()) + 1);
    }
    ini.lines_.push_back(std::move(entry));
  }
  if (!badLines.empty()) {
    IniLineWarning warning;
    {
      const std::lock_guard<std::mutex> lock(g_warningMutex);
      warning = g_lineWarning;
    }
    if (warning) {
      for (const int number : badLines) warning(path, number);
    }
  }
  return ini;
}

long IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (SectionName(lines_[i], &name) && EqualsIgnoreAsciiCase(name, Trim(section))) return static_cast<long>(i);
  }
  return -1;
}

long IniFile::SectionEnd(long header) const {
  std::size_t i = static_cast<std::size_t>(header) + 1;
  std::string_view name;
  while (i < lines_.size() && !SectionName(lines_[i], &name)) ++i;
  return static_cast<long>(i);
}

long IniFile::FindKey(long header, std::string_view key) const {
  const long end = SectionEnd(header);
  for (long i = header + 1; i < end; ++i) {
    std::string_view k, v;
    if (KeyValue(lines_[static_cast<std::size_t>(i)], &k, &v) && EqualsIgnoreAsciiCase(k, Trim(key))) return i;
  }
  return -1;
}

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
  const long header = FindSection(section);
  if (header < 0) return std::string(fallback);
  const long line = FindKey(header, key);
  if (line < 0) return std::string(fallback);
  std::string_view k, v;
  KeyValue(lines_[static_cast<std::size_t>(line)], &k, &v);
  // A value wrapped in matching quotes is read without them.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  const long header = FindSection(section);
  return header >= 0 && FindKey(header, key) >= 0;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(Trim(key)) + "=" + std::string(value);
  // A value must stay on its line.
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  long header = FindSection(section);
  if (header < 0) {
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.emplace_back();
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about the
    // inlined copy of "[" + name + "]".
    std::string header(1, '[');
    header += Trim(section);
    header += ']';
    lines_.push_back(Line{std::move(header), false});
    lines_.push_back(Line{std::move(line), false});
    return;
  }
  const long existing = FindKey(header, key);
  if (existing >= 0) {
    lines_[static_cast<std::size_t>(existing)] = Line{std::move(line), false};
    return;
  }
  // After the section's last non-blank line.
  long insertAt = SectionEnd(header);
  while (insertAt - 1 > header && Trim(lines_[static_cast<std::size_t>(insertAt - 1)].text).empty()) --insertAt;
  lines_.insert(lines_.begin() + insertAt, Line{std::move(line), false});
}

void IniFile::RemoveKey(std::string_view section, std::string_view key) {
  const long header = FindSection(section);
  if (header < 0) return;
  const long line = FindKey(header, key);
  if (line >= 0) lines_.erase(lines_.begin() + line);
}

std::string IniFile::Text() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i].text;
    if (i + 1 < lines_.size() || endsWithLineEnd_) text += lineEnd_;
  }
  return text;
}

bool IniFile::Save() const { return SaveAs(path_); }

bool IniFile::SaveAs(const std::string& path) const {
  if (path.empty()) return false;
  if (unreadable_ && path == path_) return false;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) MakeDirectories(parent.string());
  return WriteFileAtomically(path, Text());
}

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback) {
  return IniFile::Load(path).Read(section, key, fallback);
}

bool WriteIniString(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  IniFile ini = IniFile::Load(path);
  ini.Write(section, key, value);
  return ini.Save();
}

}  // namespace yz
