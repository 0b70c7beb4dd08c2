// Ini files as the settings code relies on them: private-profile look-ups,
// in-place edits that keep the user's layout, GBK files from older versions,
// and writes that never leave a half-written file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/ini.h"
#include "support/fakes.h"

namespace yz {
namespace {

using test::TempRunDir;
using test::WriteFile;

std::string Slurp(const std::string& path) { return ReadWholeFile(path).value_or("<missing>"); }

TEST(Ini, LooksUpLikePrivateProfiles) {
  TempRunDir dir;
  const std::string path = dir.File("Setting/a.ini");
  WriteFile(path,
            "; settings\r\n"
            "[Main]\r\n"
            "Name = Alice  \r\n"
            "quoted=\"  spaced  \"\r\n"
            "single='x'\r\n"
            "half=\"open\r\n"
            "empty=\r\n"
            "[基本]\r\n"
            "声明提醒=假\r\n"
            "[Other]\r\n"
            "name=Bob\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Main", "Name", "Alice"},
      {"MAIN", "name", "Alice"},
      {" main ", "NAME", "Alice"},
      {"Main", "quoted", "  spaced  "},
      {"Main", "single", "x"},
      {"Main", "half", "\"open"},
      {"Main", "empty", ""},
      {"基本", "声明提醒", "假"},
      {"other", "NAME", "Bob"},
      {"Main", "missing", "<default>"},
      {"Missing", "Name", "<default>"},
      {"settings", "x", "<default>"},
  };
  const IniFile ini = IniFile::Load(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.Read(c.section, c.key, "<default>"), c.expected);
    EXPECT_EQ(ReadIniString(path, c.section, c.key, "<default>"), c.expected);
  }
  EXPECT_TRUE(ini.HasKey("main", "EMPTY"));
  EXPECT_FALSE(ini.HasKey("Other", "Alice"));
}

TEST(Ini, MissingOrUnreadableFilesGiveDefaults) {
  TempRunDir dir;
  EXPECT_EQ(ReadIniString(dir.File("none.ini"), "基本", "声明提醒", "真"), "真");
  // A folder where the file should be.
  std::filesystem::create_directories(dir.File("folder.ini"));
  EXPECT_EQ(ReadIniString(dir.File("folder.ini"), "基本", "声明提醒", "真"), "真");
  // A file that is not an ini at all.
  WriteFile(dir.File("binary.ini"), std::string("\x00\x01\xFF[\x02", 5));
  EXPECT_EQ(ReadIniString(dir.File("binary.ini"), "基本", "声明提醒", "真"), "真");
}

TEST(Ini, UpdatesInPlaceAndKeepsEverythingElse) {
  TempRunDir dir;
  const std::string path = dir.File("Setting/b.ini");
  WriteFile(path,
            "; keep this comment\r\n"
            "[First]\r\n"
            "a=1\r\n"
            "; inner comment\r\n"
            "B=2\r\n"
            "\r\n"
            "[Second]\r\n"
            "c=3\r\n");
  ASSERT_TRUE(WriteIniString(path, "first", "b", "20"));      // existing key, other case
  ASSERT_TRUE(WriteIniString(path, "First", "new", "n"));     // new key: after the section's last line
  ASSERT_TRUE(WriteIniString(path, "Third", "d", "4"));       // new section at the end
  ASSERT_TRUE(WriteIniString(path, "Second", "c", "line\nbreak"));  // a value stays on its line
  EXPECT_EQ(Slurp(path),
            "; keep this comment\r\n"
            "[First]\r\n"
            "a=1\r\n"
            "; inner comment\r\n"
            "b=20\r\n"
            "new=n\r\n"
            "\r\n"
            "[Second]\r\n"
            "c=line break\r\n"
            "\r\n"
            "[Third]\r\n"
            "d=4\r\n");
  EXPECT_EQ(ReadIniString(path, "THIRD", "D", ""), "4");
}

TEST(Ini, CreatesFileAndFolderOnFirstWrite) {
  TempRunDir dir;
  const std::string path = dir.File("Setting/WebSet.ini");
  ASSERT_TRUE(WriteIniString(path, "基本", "声明提醒", "假"));
  EXPECT_EQ(Slurp(path), "[基本]\r\n声明提醒=假\r\n");
}

TEST(Ini, ReadsGbkFilesAndRewritesThemAsUtf8) {
  TempRunDir dir;
  const std::string path = dir.File("Setting/old.ini");
  // "[基本]" / "声明提醒=假" / "名字=中文" in GBK.
  WriteFile(path,
            "[\xBB\xF9\xB1\xBE]\r\n"
            "\xC9\xF9\xC3\xF7\xCC\xE1\xD0\xD1=\xBC\xD9\r\n"
            "name=\xD6\xD0\xCE\xC4\r\n");
  EXPECT_EQ(ReadIniString(path, "基本", "声明提醒", "真"), "假");
  EXPECT_EQ(ReadIniString(path, "基本", "name", ""), "中文");
  ASSERT_TRUE(WriteIniString(path, "基本", "声明提醒", "真"));
  EXPECT_EQ(Slurp(path), "[基本]\r\n声明提醒=真\r\nname=中文\r\n");
}

TEST(Ini, FailedWriteLeavesTheOldFileWhole) {
  TempRunDir dir;
  const std::string path = dir.File("Setting/c.ini");
  const std::string before = "[S]\r\nk=old\r\nother=1\r\n";
  WriteFile(path, before);
  // The temporary file cannot be created: something else occupies its name.
  std::filesystem::create_directories(path + ".tmp");
  EXPECT_FALSE(WriteIniString(path, "S", "k", "new"));
  EXPECT_EQ(Slurp(path), before);
  EXPECT_EQ(ReadIniString(path, "S", "k", ""), "old");
}

TEST(Ini, UnwritableFolderFailsCleanly) {
  TempRunDir dir;
  // The folder cannot exist: a plain file holds its name.
  WriteFile(dir.File("blocked"), "x");
  const std::string path = dir.File("blocked/Setting/d.ini");
  EXPECT_FALSE(WriteIniString(path, "S", "k", "v"));
  EXPECT_EQ(ReadIniString(path, "S", "k", "fallback"), "fallback");
  EXPECT_FALSE(WriteFileAtomically(path, "bytes"));
}

}  // namespace
}  // namespace yz
