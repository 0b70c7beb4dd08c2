#pragma once
// The run directory and whole-file access. The run directory is
// $YANZHOU_HOME when set, else the folder of the program file.

#include <optional>
#include <string>
#include <string_view>

namespace yz {

std::string RunDirectory();
// Tests only: overrides the run directory ("" restores the default).
void SetRunDirectory(const std::string& dir);
// RunDirectory() + "/" + relative (relative uses "/" separators).
std::string RunPath(std::string_view relative);

// Every file name built from outside input goes through here: path
// separators, ":", ".." and control bytes become "_".
std::string SanitiseFileName(std::string_view name);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool MakeDirectories(const std::string& path);
// Nothing for a missing path, a folder, a pipe or any other entry that is
// not a regular file, and for a file that cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The whole regular file that an open descriptor holds, read from its start
// without moving the descriptor's offset; nothing for anything else.
std::optional<std::string> ReadDescriptor(int fd);
// Whether anything at all stands at path: a file, a folder, a pipe, a link
// (also one that leads nowhere).
bool PathTaken(const std::string& path);
// Writes through a temporary file in the same folder and renames it over the
// target, so a crash leaves either the old or the new file whole.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace yz
