#pragma once
// Ini files with private-profile semantics: section and key names match
// without regard to case, a missing key gives the caller's default, writes
// update the line in place and keep everything else as it stood, line ends
// included: a file is written back with the line end it was read with (its
// first one; a new file gets CR LF), and without a last one when it had none.
// Files are written as UTF-8 through a temporary file and a rename.
//
// Older versions wrote GBK. A file whose lines with other than ASCII are
// valid UTF-8, all but a few, is read as UTF-8; otherwise it is decoded from
// GB18030. A line that decodes in neither is skipped by every look-up,
// reported once through the line warning, and saved back as its original
// bytes, so one bad byte costs that line and nothing else.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

// Told about each line of a loaded file that could not be read (its path and
// the line's number from 1). Set by the program to write to its log.
using IniLineWarning = std::function<void(const std::string& path, int lineNumber)>;
void SetIniLineWarning(IniLineWarning warning);

class IniFile {
 public:
  // One line of the file: UTF-8 text, or (opaque) the original bytes of a
  // line that did not decode.
  struct Line {
    std::string text;
    bool opaque = false;
  };

  IniFile() = default;
  // A missing or unreadable file loads as an empty one.
  static IniFile Load(const std::string& path);
  // Whether the file was there but could not be read (no permission, an
  // I/O error, a folder or a pipe in its place).
  bool Unreadable() const { return unreadable_; }

  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  void Write(std::string_view section, std::string_view key, std::string_view value);
  void RemoveKey(std::string_view section, std::string_view key);

  std::string Text() const;
  // Saves atomically to the path it was loaded from, creating the folder.
  // Never replaces a file that was there but could not be read: it holds
  // sections this copy never saw, so such a save fails and the file stays.
  bool Save() const;
  bool SaveAs(const std::string& path) const;
  const std::string& Path() const { return path_; }

 private:
  // Index of the section header line, or -1.
  long FindSection(std::string_view section) const;
  // Index of the key's line inside the section starting at header, or -1.
  long FindKey(long header, std::string_view key) const;
  long SectionEnd(long header) const;

  std::string path_;
  std::vector<Line> lines_;
  std::string lineEnd_ = "\r\n";
  bool endsWithLineEnd_ = true;
  bool unreadable_ = false;
};

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback);
bool WriteIniString(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

}  // namespace yz
