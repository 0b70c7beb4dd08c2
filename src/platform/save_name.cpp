#include "platform/save_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"

namespace yz {
namespace {

// A longer tail after the last dot is part of the name, not a kind of file.
constexpr std::size_t kLongestExtension = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first n bytes of text, less a UTF-8 character that n would cut.
std::string_view WholeCharacters(std::string_view text, std::size_t n) {
  if (n >= text.size()) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

std::string SafeSaveName(std::string_view nameFromOutside, std::string_view fallback, std::size_t maxBytes) {
  std::string name = SanitiseFileName(nameFromOutside);
  std::size_t first = 0;
  while (first < name.size() && (name[first] == '.' || IsBlank(name[first]))) ++first;
  std::size_t end = name.size();
  while (end > first && IsBlank(name[end - 1])) --end;
  name = name.substr(first, end - first);
  if (name.empty()) name = fallback;
  if (name.size() <= maxBytes) return name;
  const std::size_t dot = name.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestExtension && name.size() - dot < maxBytes;
  if (!hasExtension) return std::string(WholeCharacters(name, maxBytes));
  const std::string_view extension = std::string_view(name).substr(dot);
  std::string shortened(WholeCharacters(std::string_view(name).substr(0, dot), maxBytes - extension.size()));
  return shortened + std::string(extension);
}

bool FolderTakesNewFiles(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  std::string probe = folder + "/.yanzhou-probe-XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

}  // namespace yz
