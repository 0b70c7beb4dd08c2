// File names built from outside input, the run directory, and whole-file
// writes.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/fakes.h"

namespace yz {
namespace {

// Separators, colons, NUL and control bytes each become '_'. In a run of dots, each pair becomes
// '_' ("..." gives "_.", "...." gives "__"), so no result can climb out of a folder.
TEST(SanitiseFileName, NothingFromOutsideLeavesTheFolder) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"1001", "1001"},
      {"s12_名字", "s12_名字"},
      {"..\\x", "__x"},
      {"../x", "__x"},
      {"a/b\\c:d", "a_b_c_d"},
      {"...", "_."},
      {"....", "__"},
      {"a.b", "a.b"},
      {std::string("a\0b", 3), "a_b"},
      {"tab\there\r\n", "tab_here__"},
      {"\x7F", "_"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string out = SanitiseFileName(c.in);
    EXPECT_EQ(out, c.out);
    // Checked for every case, whatever the expected string says.
    EXPECT_EQ(out.find('/'), std::string::npos);
    EXPECT_EQ(out.find(".."), std::string::npos);
  }
}

TEST(RunDirectory, HomeVariableOrOverride) {
  test::TempRunDir dir;
  // A leading backslash is dropped, and the path is joined under the run directory with '/'.
  EXPECT_EQ(RunPath("Setting/WebSet.ini"), dir.path() + "/Setting/WebSet.ini");
  EXPECT_EQ(RunPath("\\zidevi.dll"), dir.path() + "/zidevi.dll");
  // Clearing the override makes RunDirectory read YANZHOU_HOME. The last line restores the
  // temporary folder for the rest of the test.
  SetRunDirectory("");
  setenv("YANZHOU_HOME", "/srv/yz", 1);
  EXPECT_EQ(RunDirectory(), "/srv/yz");
  unsetenv("YANZHOU_HOME");
  EXPECT_NE(RunDirectory(), "/srv/yz");
  SetRunDirectory(dir.path());
}

TEST(WriteFileAtomically, ReplacesWholeAndLeavesNoTemporary) {
  test::TempRunDir dir;
  const std::string path = dir.File("data.bin");
  // The NUL and 0xFF bytes show the write keeps binary content byte for byte.
  const std::string bytes("a\0b\xFF", 4);
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  ASSERT_TRUE(WriteFileAtomically(path, bytes));
  EXPECT_EQ(ReadWholeFile(path).value_or(""), bytes);
  EXPECT_FALSE(FileExists(path + ".tmp"));
  EXPECT_FALSE(ReadWholeFile(dir.File("absent")).has_value());
}

TEST(WriteFileAtomically, FailedRenameKeepsTheOldTarget) {
  test::TempRunDir dir;
  // A non-empty folder cannot be replaced by a file.
  const std::string path = dir.File("target");
  // Writing inside the path makes the target a non-empty folder.
  test::WriteFile(path + "/inside", "keep");
  EXPECT_FALSE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadWholeFile(path + "/inside").value_or(""), "keep");
  EXPECT_FALSE(FileExists(path + ".tmp"));
}

}  // namespace
}  // namespace yz
