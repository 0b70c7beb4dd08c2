/*
 * Finds the run directory and reads and writes whole files. RunDirectory picks, in order, a test
 * override, a non-empty $YANZHOU_HOME, the program's folder when a Qt application object exists,
 * and else the current working directory; RunPath joins a relative path onto that result.
 * ReadWholeFile opens the path without blocking and hands the descriptor to ReadDescriptor, which
 * reads by offset. WriteFileAtomically writes "<path>.tmp", syncs it and renames it over the
 * target, removing the temporary on any failure.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace yz {
namespace {
// Empty means no override, which is why SetRunDirectory("") brings back the default order.
std::string g_runDirOverride;
}

std::string RunDirectory() {
  if (!g_runDirOverride.empty()) return g_runDirOverride;
  if (const char* home = std::getenv("YANZHOU_HOME"); home && *home) return home;
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
  return std::filesystem::current_path().string();
}

void SetRunDirectory(const std::string& dir) { g_runDirOverride = dir; }

std::string RunPath(std::string_view relative) {
  std::string base = RunDirectory();
  // A base that already ends in "/" gets no second one; an empty base yields the relative part
  // alone.
  if (!base.empty() && base.back() != '/') base += '/';
  while (!relative.empty() && (relative.front() == '/' || relative.front() == '\\')) relative.remove_prefix(1);
  // Leading "/" and "\" were stripped, so "/data/x" joins as base + "data/x" and cannot escape to
  // the root.
  return base + std::string(relative);
}

std::string SanitiseFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Each ".." pair becomes a single "_" and both dots are consumed: "..." traces to "_.".
    if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
      out += '_';
      ++i;
    } else if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) {
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  // The error code is ignored; success is judged by a directory standing at path afterwards, so
  // one that already existed also counts.
  std::filesystem::create_directories(path, ec);
  return DirectoryExists(path);
}

std::optional<std::string> ReadDescriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes;
  // The game database runs to megabytes: one allocation up front.
  if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    // Reading at bytes.size() continues where the string ends and never moves the descriptor's own
    // offset.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n == 0) break;
    if (n < 0) {
      // An interrupted read is retried; any other error discards everything read so far.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Plain reads rather than a stream: a stream throws when the path is a
  // folder, and an unreadable settings file must read as missing, never end
  // the program.
  // Non-blocking open: a pipe at the path would otherwise wait for a writer
  // forever. Regular files ignore the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes = ReadDescriptor(fd);
  ::close(fd);
  return bytes;
}

bool PathTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  // The bytes reach the disk before the name points at them; a failed sync or close drops the
  // temporary and leaves the old file as it was.
  const bool synced = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !synced) {
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace yz
