#pragma once
// Ini files with private-profile semantics: section and key names match
// without regard to case, a missing key gives the caller's default, writes
// update the line in place and keep everything else as it stood. Files are
// read as UTF-8, or decoded from GBK when they are not valid UTF-8, and are
// written as UTF-8 through a temporary file and a rename.

#include <string>
#include <string_view>
#include <vector>

namespace yz {

class IniFile {
 public:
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
  std::vector<std::string> lines_;
  bool unreadable_ = false;
};

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback);
bool WriteIniString(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

}  // namespace yz
