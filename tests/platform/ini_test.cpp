// Ini files as the settings code relies on them: private-profile look-ups,
// in-place edits that keep the user's layout, GBK files from older versions,
// and writes that never leave a half-written file.
#include "platform/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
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

// A settings file that is there but cannot be read loads as empty; a
// save must then fail rather than put a file holding only the keys just
// written in its place.
TEST(Ini, AFileThatCannotBeReadIsNeverReplaced) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;  // nothing: no file
    bool saved;
  };
  const Case cases[] = {
      {"no file", nullptr, true},
      {"a readable file", [](const std::string& path) { WriteFile(path, "[Other]\r\nx=1\r\n"); }, true},
      {"a folder", [](const std::string& path) { fs::create_directories(path); }, false},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false},
      {"a link that loops",
       [](const std::string& path) {
         fs::create_symlink(path + ".b", path);
         fs::create_symlink(path, path + ".b");
       },
       false},
      {"a file without read permission",
       [](const std::string& path) {
         WriteFile(path, "[Other]\r\nx=1\r\n");
         fs::permissions(path, fs::perms::none);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempRunDir dir;
    const std::string path = dir.File("Setting/JB_1_a.ini");
    fs::create_directories(dir.File("Setting"));
    if (c.make) c.make(path);
    if (!c.saved && ::access(path.c_str(), R_OK) == 0 && fs::is_regular_file(path)) {
      continue;  // the superuser reads it all the same
    }
    struct stat before {};
    const bool existed = ::lstat(path.c_str(), &before) == 0;

    IniFile ini = IniFile::Load(path);
    EXPECT_EQ(ini.Unreadable(), !c.saved);
    EXPECT_EQ(ini.Read("基本设置", "自动练功", "真"), "真");
    ini.Write("基本设置", "自动练功", "假");
    EXPECT_EQ(ini.Save(), c.saved);
    EXPECT_EQ(WriteIniString(path, "热键", "KEY", "3"), c.saved);

    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), c.saved || existed ? 0 : -1);
    if (c.saved) {
      EXPECT_EQ(ReadIniString(path, "热键", "KEY", ""), "3");
      EXPECT_EQ(ReadIniString(path, "基本设置", "自动练功", ""), "假");
    } else {
      // The very same entry, untouched.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_size, before.st_size);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
  }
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
  ASSERT_TRUE(WriteIniString(path, "first", "b", "20"));            // existing key, other case
  ASSERT_TRUE(WriteIniString(path, "First", "new", "n"));           // new key: after the section's last line
  ASSERT_TRUE(WriteIniString(path, "Third", "d", "4"));             // new section at the end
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

// A file written by hand on this system ends its lines with LF: a save keeps
// the file's own line end, and a missing last one stays missing.
TEST(Ini, KeepsTheFilesLineEnds) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"LF", "[浏览器]\n游戏域名标记=.game.localhost\n\n[基本]\nx=1\n",
             "[浏览器]\n游戏域名标记=.game.localhost\n\n[基本]\nx=1\n声明提醒=假\n"},
      {"CR LF", "[浏览器]\r\n游戏域名标记=.game.localhost\r\n",
                "[浏览器]\r\n游戏域名标记=.game.localhost\r\n\r\n[基本]\r\n声明提醒=假\r\n"},
      {"LF, no last line end", "[浏览器]\n游戏域名标记=.game.localhost",
                               "[浏览器]\n游戏域名标记=.game.localhost\n\n[基本]\n声明提醒=假"},
      {"the first line end decides", "[基本]\n声明提醒=真\r\n[GameData]\r\nBaseUrl=http://d/\n",
                                     "[基本]\n声明提醒=假\n[GameData]\nBaseUrl=http://d/\n"},
      {"one line, LF", "[基本]\n", "[基本]\n声明提醒=假\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempRunDir dir;
    const std::string path = dir.File("Setting/WebSet.ini");
    WriteFile(path, c.before);
    ASSERT_TRUE(WriteIniString(path, "基本", "声明提醒", "假"));
    EXPECT_EQ(Slurp(path), c.after);
  }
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

// The encoding is decided from the file's lines: a stray byte in a UTF-8
// file costs its own line only, which is reported once and saved back as it
// was; a GBK file still reads as GBK.
TEST(Ini, ABadLineCostsOnlyThatLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> badLines;
  } cases[] = {
      {"UTF-8 with a stray byte in a comment",
       "[浏览器]\r\n; note \xFF here\r\n游戏域名标记=.s.\r\n游戏网址前缀=http://s\r\n[基本]\r\n声明提醒=假\r\n",
       {2}},
      {"UTF-8 cut inside a character",
       "[浏览器]\r\n游戏域名标记=.s.\r\n游戏网址前缀=http://s\r\n[基本]\r\n声明提醒=假\r\n经验\xE6\xA0",
       {6}},
      {"pure UTF-8", "[浏览器]\r\n游戏域名标记=.s.\r\n游戏网址前缀=http://s\r\n[基本]\r\n声明提醒=假\r\n", {}},
      {"pure GBK (the same keys)",
       "[\xE4\xAF\xC0\xC0\xC6\xF7]\r\n"                                        // 浏览器
       "\xD3\xCE\xCF\xB7\xD3\xF2\xC3\xFB\xB1\xEA\xBC\xC7=.s.\r\n"              // 游戏域名标记
       "\xD3\xCE\xCF\xB7\xCD\xF8\xD6\xB7\xC7\xB0\xD7\xBA=http://s\r\n"         // 游戏网址前缀
       "[\xBB\xF9\xB1\xBE]\r\n\xC9\xF9\xC3\xF7\xCC\xE1\xD0\xD1=\xBC\xD9\r\n",  // [基本] 声明提醒=假
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempRunDir dir;
    const std::string path = dir.File("Setting/WebSet.ini");
    WriteFile(path, c.bytes);
    std::vector<int> reported;
    SetIniLineWarning([&](const std::string& file, int line) {
      EXPECT_EQ(file, path);
      reported.push_back(line);
    });
    IniFile ini = IniFile::Load(path);
    SetIniLineWarning(nullptr);
    EXPECT_EQ(reported, c.badLines);
    EXPECT_EQ(ini.Read("浏览器", "游戏域名标记", "<default>"), ".s.");
    EXPECT_EQ(ini.Read("浏览器", "游戏网址前缀", "<default>"), "http://s");
    EXPECT_EQ(ini.Read("基本", "声明提醒", "<default>"), "假");
    // A save changes the changed key and nothing else; a bad line goes
    // back as its bytes.
    ini.Write("浏览器", "游戏域名标记", ".t.");
    ASSERT_TRUE(ini.Save());
    const std::string saved = Slurp(path);
    if (!c.badLines.empty()) {
      std::string expected = c.bytes;
      expected.replace(expected.find("游戏域名标记=.s."), std::string("游戏域名标记=.s.").size(), "游戏域名标记=.t.");
      EXPECT_EQ(saved, expected);
    }
    const IniFile again = IniFile::Load(path);
    EXPECT_EQ(again.Read("浏览器", "游戏域名标记", "<default>"), ".t.");
    EXPECT_EQ(again.Read("基本", "声明提醒", "<default>"), "假");
  }
}

// A GBK file with more lines that decode in neither encoding than good ones
// still reads back, after a save, exactly as it was saved.
TEST(Ini, ASavedFileReadsBackAsItWasSaved) {
  TempRunDir dir;
  const std::string path = dir.File("Setting/mixed.ini");
  WriteFile(path, "[\xBB\xF9\xB1\xBE]\r\n\xFF a\r\n\xFF b\r\n\xFF c\r\nk=\xD6\xD0\r\n");
  IniFile ini = IniFile::Load(path);
  EXPECT_EQ(ini.Read("基本", "k", ""), "中");
  ini.Write("基本", "k", "文");
  ASSERT_TRUE(ini.Save());
  const IniFile again = IniFile::Load(path);
  EXPECT_EQ(again.Text(), ini.Text());
  EXPECT_EQ(again.Read("基本", "k", ""), "文");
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
