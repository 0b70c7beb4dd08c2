// The names offered for a save: visible, plain, and short enough for the
// file system, keeping the kind of file.
#include "platform/save_name.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

namespace yz {
namespace {

TEST(SaveNameTest, ANameFromOutsideIsOfferedVisibleAndPlain) {
  const struct Case {
    std::string from;
    std::string offered;
  } cases[] = {
      {"client.exe", "client.exe"},
      {".bashrc", "bashrc"},
      {"..profile", "_profile"},  // ".." is the sanitiser's, then a visible name
      {" . .hidden ", "hidden"},
      {"pre:release.exe", "pre_release.exe"},
      {"../../etc/passwd", "____etc_passwd"},
      {".", "download"},
      {"", "download"},
      // Dots and blanks alone name nothing.
      {"...", "download"},
      {". .\u3000..", "download"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(SafeSaveName(c.from, "download", 255), c.offered);
  }
}

// What a name shows is what it is: no mark turns its end around or hides
// its first character, and a blank of any script is trimmed like a space.
TEST(SaveNameTest, ANameShowsWhatItIs) {
  const struct Case {
    std::string from;
    std::string offered;
  } cases[] = {
      {"report\u202Efdp.exe", "reportfdp.exe"},              // shown as "reportexe.pdf"
      {"invoice\u202Efdp.exe.html", "invoicefdp.exe.html"},  // a page's title
      {"a\u2067b\u2069\u200E\u200F\u061C.txt", "ab.txt"},    // isolates and marks
      {"\u200B.profile", "profile"},                         // a zero width before the dot
      {"\uFEFF\u2060..bashrc", "_bashrc"},                   // joined to ".." once the marks go
      {"\u3000.bashrc", "bashrc"},                           // an ideographic space
      {"\u00A0notes.txt\u3000", "notes.txt"},                // a no-break space
      {"tag\U000E0041.txt", "tag.txt"},                      // beyond 16 bits
      {"\u202E\u200B", "download"},                          // nothing visible at all
      {"汉字\u200D.txt", "汉字.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    EXPECT_EQ(SafeSaveName(c.from, "download", 255), c.offered);
  }
}

TEST(SaveNameTest, ALongNameIsCutToTheLimitKeepingItsExtension) {
  const std::string stem(300, 'a');
  const struct Case {
    std::string from;
    std::size_t limit;
    std::string offered;
  } cases[] = {
      {stem + ".exe", 246, std::string(246 - 4, 'a') + ".exe"},
      // An "extension" longer than a kind of file is cut as part of the name.
      {"a." + stem, 246, "a." + std::string(244, 'a')},
      {stem, 246, std::string(246, 'a')},
      {std::string(246, 'b'), 246, std::string(246, 'b')},
      // Never inside a character: "汉" is three bytes.
      {"汉汉汉汉.txt", 10, "汉汉.txt"},
      {"汉汉汉汉", 10, "汉汉汉"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.substr(0, 20));
    EXPECT_EQ(SafeSaveName(c.from, "download", c.limit), c.offered);
  }
}

// A picture served without a name of its kind ("/f?x=1" as image/png)
// takes the extension of its type; a name that has one, or a file of
// another type, stays as it came.
TEST(SaveNameTest, APictureWithoutAnExtensionTakesThatOfItsType) {
  const struct Case {
    const char* name;
    const char* type;
    const char* offered;
  } cases[] = {
      {"f", "image/png", "f.png"},
      {"f", "image/jpeg", "f.jpg"},
      {"f", "Image/PNG; charset=binary", "f.png"},
      {"photo.gif", "image/png", "photo.gif"},
      {"f", "image/x-no-such-kind", "f"},
      {"f", "text/plain", "f"},
      {"f", "application/octet-stream", "f"},
      {"f", "", "f"},
      {"", "image/png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.type);
    EXPECT_EQ(WithPictureExtension(c.name, c.type), c.offered);
  }
}

// A server's name that names a folder ("." or "..", also at the end of a
// path) names no file; an empty name or a name with dots in it names one.
TEST(SaveNameTest, DotsAloneNameNoFile) {
  for (const char* folder : {".", "..", "a/..", "a\\.", " . ", "..\u200B"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(NamesNoFile(folder));
  }
  for (const char* file : {"", "client.exe", "../client.exe", "..a", "a/b"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(NamesNoFile(file));
  }
}

// A second file of a name takes a number before its extension, whole, and
// still fits the limit.
TEST(SaveNameTest, ANumberedNameKeepsItsExtensionAndFits) {
  const struct Case {
    std::string name;
    int n;
    std::size_t limit;
    std::string numbered;
  } cases[] = {
      {"held.bin", 1, 246, "held (1).bin"},
      {"download", 12, 246, "download (12)"},
      {"archive.tar.gz", 2, 246, "archive.tar (2).gz"},
      {std::string(246 - 4, 'n') + ".exe", 3, 246, std::string(246 - 8, 'n') + " (3).exe"},
      {"汉汉汉.txt", 1, 13, "汉 (1).txt"},  // never inside a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbered);
    EXPECT_EQ(NumberedSaveName(c.name, c.n, c.limit), c.numbered);
  }
}

// A name taken (by a download running) gives way to the first numbered
// one that is neither taken nor a file or folder already in the folder.
TEST(SaveNameTest, AFreeNameIsNeitherTakenNorInTheFolder) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  for (const char* standing : {"held (1).bin", "held (3).bin"}) {
    QFile file(dir.filePath(QString::fromUtf8(standing)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("held (4).bin")));
  const auto takenAre = [](std::vector<std::string> names) {
    return [names](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  };
  const struct Case {
    const char* what;
    std::vector<std::string> taken;
    std::string folder;
    std::string offered;
  } cases[] = {
      {"free", {}, folder, "held.bin"},
      {"taken, the first number in the folder", {"held.bin"}, folder, "held (2).bin"},
      {"taken, the next number taken too", {"held.bin", "held (2).bin"}, folder, "held (5).bin"},
      {"taken, no folder to look in", {"held.bin"}, "", "held (1).bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FreeSaveName("held.bin", takenAre(c.taken), c.folder, 246), c.offered);
  }
}

TEST(SaveNameTest, AFolderTakesNewFilesOnlyWhenAFileCanBeMadeThere) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  EXPECT_TRUE(FolderTakesNewFiles(folder));
  EXPECT_FALSE(FolderTakesNewFiles(folder + "/missing"));
  EXPECT_FALSE(FolderTakesNewFiles("/dev/null"));
  // No one, root included, makes a file here.
  EXPECT_FALSE(FolderTakesNewFiles("/proc/self"));
  // The try leaves nothing behind.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace yz
