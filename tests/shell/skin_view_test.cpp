// The skin: the engine mapped from memory applies the built-in style sheet;
// bad bytes, a missing engine or an engine without the export leave the
// desktop's look, and nothing is ever said to the user.
#include <dlfcn.h>

#include <QApplication>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/module_loader.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/skin/skin.h"
#include "support/process_maps.h"

namespace yz {
namespace {

using test::MappingOf;
using test::ShellTest;

std::string StyleSheet() { return qApp->styleSheet().toStdString(); }

class SkinTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    LoadSkinLibrary();
    if (!skinModule) {
      const char* why = dlerror();
      GTEST_SKIP() << "the skin engine could not be mapped: " << (why ? why : "memory file refused");
    }
    engine_ = skinModule;
  }
  void TearDown() override {
    if (engine_) skinModule = engine_;
    ShellTest::TearDown();
  }
  MemoryModule* engine_ = nullptr;
};

TEST_F(SkinTest, StartUpAppliesTheBuiltInSkinFromTheMappedEngine) {
  const std::string skin = EmbeddedSkinFile();
  ASSERT_NE(skin.find("QMainWindow"), std::string::npos);
  ASSERT_EQ(StyleSheet(), "");
  MainWindow window;
  OnMainWindowCreated(window);
  EXPECT_EQ(StyleSheet(), skin);
  EXPECT_TRUE(window.styleSheet().isEmpty());  // the application's, not one window's
  // The engine runs from a memory file, never from a file on disk.
  const std::string mapping = MappingOf(GetMemoryModuleExport(skinModule, kAttachSkinExport));
  EXPECT_NE(mapping.find("/memfd:skin"), std::string::npos) << mapping;
  // A second start keeps the one engine.
  LoadSkinLibrary();
  EXPECT_EQ(skinModule, engine_);
}

TEST_F(SkinTest, BadSkinsAndMissingEnginesChangeNothing) {
  const std::string text = ReadWholeFile(YZ_TEST_MODULE_1).value_or("");
  const std::vector<unsigned char> image(text.begin(), text.end());
  struct ModuleFree {
    void operator()(MemoryModule* module) const { FreeMemoryModule(module); }
  };
  std::unique_ptr<MemoryModule, ModuleFree> withoutExport(LoadModuleFromMemory(image));
  ASSERT_NE(withoutExport, nullptr);
  struct Case {
    const char* name;
    MemoryModule* module;
    std::string skin;
  } cases[] = {
      {"empty skin", engine_, ""},
      {"not UTF-8", engine_, "QWidget { color: red; } /* \xC9\xF9 */"},
      {"cut UTF-8", engine_, "QWidget { color: red; } /* \xE7\xA0 */"},
      {"no engine", nullptr, "QWidget { color: red; }"},
      {"engine without the export", withoutExport.get(), "QWidget { color: red; }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skinModule = c.module;
    ApplyEmbeddedSkin(c.skin, "", 0, 0, 0);
    EXPECT_EQ(StyleSheet(), "");
  }
  EXPECT_TRUE(dialogs_.shown.empty());
  skinModule = engine_;
  ApplyEmbeddedSkin("QWidget { color: red; }", nullptr, 10, 20, 30);
  EXPECT_EQ(StyleSheet(), "QWidget { color: red; }");
}

}  // namespace
}  // namespace yz
