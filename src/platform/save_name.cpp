#include "platform/save_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <QMimeDatabase>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/files.h"

namespace yz {
namespace {

// A longer tail after the last dot is part of the name, not a kind of file.
constexpr std::size_t kLongestExtension = 16;

bool IsBlank(char32_t c) { return QChar::isSpace(c); }

// A character that shows nothing of its own but changes how the rest shows:
// a right-to-left override turns "report<RLO>fdp.exe" into "reportexe.pdf"
// on the screen, a zero width space hides a leading dot.
bool ChangesHowTheNameShows(char32_t c) { return QChar::category(c) == QChar::Other_Format; }

std::u32string Characters(std::string_view utf8) {
  const QList<uint> ucs4 = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

std::string Utf8(const std::u32string& characters) {
  return QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size())).toStdString();
}

// The first n bytes of text, less a UTF-8 character that n would cut.
std::string_view WholeCharacters(std::string_view text, std::size_t n) {
  if (n >= text.size()) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// Where name's extension begins (its size when it has none): a tail after
// the last dot, not the whole name, and short enough to be a kind of file.
std::size_t ExtensionAt(std::string_view name, std::size_t maxBytes) {
  const std::size_t dot = name.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestExtension && name.size() - dot < maxBytes;
  return hasExtension ? dot : name.size();
}

// stem, cut on a whole character, with tail after it, in maxBytes.
std::string CutBefore(std::string_view stem, std::string_view tail, std::size_t maxBytes) {
  const std::size_t room = maxBytes > tail.size() ? maxBytes - tail.size() : 0;
  return std::string(WholeCharacters(stem, room)) + std::string(tail);
}

}  // namespace

std::string SafeSaveName(std::string_view nameFromOutside, std::string_view fallback, std::size_t maxBytes) {
  std::u32string shown = Characters(nameFromOutside);
  std::erase_if(shown, ChangesHowTheNameShows);
  // Dots and blanks alone name nothing (the sanitiser would make "..." a
  // visible "_.").
  const bool namesNothing = std::all_of(shown.begin(), shown.end(), [](char32_t c) { return c == U'.' || IsBlank(c); });
  std::u32string safe = namesNothing ? std::u32string() : Characters(SanitiseFileName(Utf8(shown)));
  std::size_t first = 0;
  while (first < safe.size() && (safe[first] == U'.' || IsBlank(safe[first]))) ++first;
  std::size_t end = safe.size();
  while (end > first && IsBlank(safe[end - 1])) --end;
  std::string name = first < end ? Utf8(safe.substr(first, end - first)) : std::string(fallback);
  if (name.size() <= maxBytes) return name;
  const std::size_t extension = ExtensionAt(name, maxBytes);
  return CutBefore(std::string_view(name).substr(0, extension), std::string_view(name).substr(extension), maxBytes);
}

std::string WithPictureExtension(std::string_view name, std::string_view mimeType) {
  std::string named(name);
  const QString type = QString::fromUtf8(mimeType.data(), static_cast<qsizetype>(mimeType.size()))
                           .section(QLatin1Char(';'), 0, 0)
                           .trimmed()
                           .toLower();
  if (named.empty() || !type.startsWith(QStringLiteral("image/")) || ExtensionAt(named, SIZE_MAX) != named.size()) {
    return named;
  }
  const QString suffix = QMimeDatabase().mimeTypeForName(type).preferredSuffix();
  return suffix.isEmpty() ? named : named + "." + suffix.toStdString();
}

bool NamesNoFile(std::string_view nameFromOutside) {
  if (nameFromOutside.empty()) return false;
  const std::size_t separator = nameFromOutside.find_last_of("/\\");
  const std::string_view last =
      separator == std::string_view::npos ? nameFromOutside : nameFromOutside.substr(separator + 1);
  return SafeSaveName(last, "", last.size() + 1).empty();
}

std::string NumberedSaveName(std::string_view name, int n, std::size_t maxBytes) {
  const std::size_t extension = ExtensionAt(name, maxBytes);
  return CutBefore(name.substr(0, extension), " (" + std::to_string(n) + ")" + std::string(name.substr(extension)),
                   maxBytes);
}

std::string FreeSaveName(const std::string& name, const std::function<bool(const std::string&)>& taken,
                         const std::string& folder, std::size_t maxBytes) {
  if (!taken(name)) return name;
  for (int n = 1; n < 100; ++n) {
    const std::string numbered = NumberedSaveName(name, n, maxBytes);
    struct stat info {};
    if (!taken(numbered) && (folder.empty() || lstat((folder + "/" + numbered).c_str(), &info) != 0)) return numbered;
  }
  return name;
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
