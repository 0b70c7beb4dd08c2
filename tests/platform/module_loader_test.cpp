// Libraries of our own build loaded from memory: only ELF images of this
// machine load, each load is its own library, the mapping comes from a memory
// file, and only the library's own symbols are found.
#include "platform/module_loader.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/process_maps.h"

namespace yz {
namespace {

using test::MappingOf;
using Bytes = std::vector<unsigned char>;

// Deleter so that a ModulePtr releases its module through FreeMemoryModule when it is reset or
// goes out of scope.
struct ModuleFree {
  void operator()(MemoryModule* module) const { FreeMemoryModule(module); }
};
using ModulePtr = std::unique_ptr<MemoryModule, ModuleFree>;

// A missing or unreadable file gives an empty image, which SetUp then fails on.
Bytes ReadModuleFile(const char* path) {
  const std::string text = ReadWholeFile(path).value_or("");
  return Bytes(text.begin(), text.end());
}

ModulePtr Load(const Bytes& image) { return ModulePtr(LoadModuleFromMemory(image)); }

// Calls the export as a function taking nothing and returning int; -1 stands for a name that was
// not found, which the expected values 1 and 2 never equal.
int CallInt(const MemoryModule* module, const char* name) {
  void* address = GetMemoryModuleExport(module, name);
  if (!address) return -1;
  return reinterpret_cast<int (*)()>(address)();
}

// How many descriptors of this process are memory files named "skin".
int OpenSkinMemoryFiles() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  // -1 means /proc/self/fd could not be listed, so no count is possible.
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    char target[256] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    // The buffer starts zeroed and readlink may fill at most one byte less than its size, so the
    // target always stays terminated for strstr.
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strstr(target, "memfd:skin")) ++count;
  }
  closedir(dir);
  return count;
}

class ModuleLoader : public ::testing::Test {
 protected:
  // Records the baseline count of skin memory files, so the tests can check that each load adds
  // one and each free gives it back.
  void SetUp() override {
    image1_ = ReadModuleFile(YZ_TEST_MODULE_1);
    image2_ = ReadModuleFile(YZ_TEST_MODULE_2);
    ASSERT_FALSE(image1_.empty());
    ASSERT_FALSE(image2_.empty());
    openBefore_ = OpenSkinMemoryFiles();
  }
  // Loads a good image; skips the test when this kernel will not map a
  // memory file executable.
  ModulePtr LoadOrSkip(const Bytes& image) {
    ModulePtr module = Load(image);
    if (!module) {
      // dlerror gives the loader's reason when it set one; otherwise a fixed text goes into the
      // skip message.
      const char* why = dlerror();
      refused_ = why ? why : "memory file refused";
    }
    return module;
  }

  Bytes image1_, image2_;
  int openBefore_ = 0;  // memory files open before the test
  std::string refused_;
};

// Declares var and, when the first load fails, skips the rest of the test with the recorded
// reason; later loads in the same test are asserted instead.
#define LOAD_OR_SKIP(var, image)     \
  ModulePtr var = LoadOrSkip(image); \
  if (!var) GTEST_SKIP() << "no executable memory file: " << refused_

TEST_F(ModuleLoader, RefusesImagesThatAreNotOurOwnLibraries) {
  // Copies the good image and overwrites size bytes at offset, so each case differs from a
  // loadable library in a single field.
  auto patched = [&](std::size_t offset, const void* bytes, std::size_t size) {
    Bytes image = image1_;
    std::memcpy(image.data() + offset, bytes, size);
    return image;
  };
  ElfW(Ehdr) own;
  std::memcpy(&own, image1_.data(), sizeof own);
  // Picks a machine that is not this one: AArch64 on an x86-64 build, x86-64 otherwise.
  const uint16_t otherMachine = own.e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  const uint16_t executable = ET_EXEC, relocatable = ET_REL;
  // The ELF class opposite to this process's pointer size, for example ELFCLASS32 in a 64-bit
  // process.
  const unsigned char otherClass = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {
      {"empty", {}},
      {"shorter than the header", Bytes(image1_.begin(), image1_.begin() + sizeof(ElfW(Ehdr)) - 1)},
      {"cut after the header", Bytes(image1_.begin(), image1_.begin() + 256)},
      {"wrong magic", patched(1, "L", 1)},
      {"other class", patched(EI_CLASS, &otherClass, 1)},
      {"other machine", patched(offsetof(ElfW(Ehdr), e_machine), &otherMachine, 2)},
      {"an executable", patched(offsetof(ElfW(Ehdr), e_type), &executable, 2)},
      {"an object file", patched(offsetof(ElfW(Ehdr), e_type), &relocatable, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.image), nullptr);
  }
  // A refused image leaves no memory file open behind it.
  EXPECT_EQ(OpenSkinMemoryFiles(), openBefore_);
}

TEST_F(ModuleLoader, FindsOnlyTheModulesOwnExportsByExactName) {
  LOAD_OR_SKIP(module, image1_);
  // A loaded module reports initialized as 1.
  EXPECT_EQ(module->initialized, 1);
  EXPECT_EQ(CallInt(module.get(), "TestModuleConstructed"), 1);  // its constructor ran at load
  EXPECT_EQ(CallInt(module.get(), "TestModuleValue"), 1);
  // Lookup is exact and case-sensitive: case variants, a trailing space, a prefix and the empty
  // name all miss, as do names such as malloc and dlopen that the module does not define itself.
  for (const char* name : {"testmodulevalue", "TESTMODULEVALUE", "TestModuleValue ", "TestModule", "",
                           "AttachSkinResource", "malloc", "dlopen"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetMemoryModuleExport(module.get(), name), nullptr);
  }
  // A null module or a null name gives null.
  EXPECT_EQ(GetMemoryModuleExport(nullptr, "TestModuleValue"), nullptr);
  EXPECT_EQ(GetMemoryModuleExport(module.get(), nullptr), nullptr);
}

TEST_F(ModuleLoader, ModulesLoadedInTurnStayApart) {
  LOAD_OR_SKIP(first, image1_);
  ModulePtr second = Load(image2_);
  ModulePtr again = Load(image1_);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(CallInt(first.get(), "TestModuleValue"), 1);
  EXPECT_EQ(CallInt(second.get(), "TestModuleValue"), 2);
  // A second load of the same image is a separate copy, so its export sits at a different address.
  EXPECT_NE(GetMemoryModuleExport(again.get(), "TestModuleValue"),
            GetMemoryModuleExport(first.get(), "TestModuleValue"));
  // Each live module holds one memory file, hence three more than the baseline.
  EXPECT_EQ(OpenSkinMemoryFiles(), openBefore_ + 3);

  // A module freed and another loaded in its place: the new one answers.
  second.reset();
  ModulePtr third = Load(image2_);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(CallInt(third.get(), "TestModuleValue"), 2);
  third.reset();
  again.reset();
  first.reset();
  // Once every module is freed, the count is back to the baseline.
  EXPECT_EQ(OpenSkinMemoryFiles(), openBefore_);
}

TEST_F(ModuleLoader, MapsTheModuleFromAMemoryFileNeverFromDisk) {
  LOAD_OR_SKIP(module, image1_);
  void* address = GetMemoryModuleExport(module.get(), "TestModuleValue");
  ASSERT_NE(address, nullptr);
  // The mapping text around the export must name the skin memory file and show it as readable,
  // executable and private (r-xp).
  const std::string mapping = MappingOf(address);
  EXPECT_NE(mapping.find("/memfd:skin"), std::string::npos) << mapping;
  EXPECT_NE(mapping.find(" r-xp "), std::string::npos) << mapping;
  Dl_info info{};
  ASSERT_NE(dladdr(address, &info), 0);
  // dladdr reports the module's file as a /proc/self/fd path, not as a path on disk.
  EXPECT_EQ(std::string(info.dli_fname).rfind("/proc/self/fd/", 0), 0u) << info.dli_fname;
}

}  // namespace
}  // namespace yz
