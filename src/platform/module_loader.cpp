#include "platform/module_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

// Older C library headers lack the flag; kernels before 6.3 refuse it with
// EINVAL, and there every memory file may be mapped executable anyway.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace yz {
namespace {

// What an image of this program's own build carries in its ELF header.
#if defined(__x86_64__)
constexpr uint16_t kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kOwnMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kOwnMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kOwnMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kOwnMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kOwnMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr uint16_t kOwnMachine = EM_S390;
#else
#error "the module loader needs this machine's ELF number"
#endif
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kOwnByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kOwnByteOrder = ELFDATA2MSB;
#endif

bool IsOwnSharedObject(std::span<const unsigned char> image) {
  ElfW(Ehdr) header;
  if (image.size() < sizeof header) return false;
  std::memcpy(&header, image.data(), sizeof header);
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == kOwnClass &&
         header.e_ident[EI_DATA] == kOwnByteOrder && header.e_machine == kOwnMachine && header.e_type == ET_DYN;
}

int CreateExecutableMemoryFile() {
  int fd = memfd_create("skin", MFD_CLOEXEC | MFD_EXEC);
  if (fd < 0 && errno == EINVAL) fd = memfd_create("skin", MFD_CLOEXEC);
  return fd;
}

bool WriteAll(int fd, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

MemoryModule* LoadModuleFromMemory(std::span<const unsigned char> image) {
  if (!IsOwnSharedObject(image)) return nullptr;
  const int fd = CreateExecutableMemoryFile();
  if (fd < 0) return nullptr;
  if (!WriteAll(fd, image)) {
    close(fd);
    return nullptr;
  }
  // The C library knows loaded libraries by path: this path stays ours only
  // while the descriptor is open, so it is closed only after dlclose.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    close(fd);
    return nullptr;
  }
  auto* module = new MemoryModule;
  module->codeBase = handle;
  module->fd = fd;
  module->initialized = 1;
  return module;
}

void* GetMemoryModuleExport(const MemoryModule* module, const char* name) {
  if (!module || !module->codeBase || !name) return nullptr;
  void* address = dlsym(module->codeBase, name);
  if (!address) return nullptr;
  // dlsym also searches the libraries the module depends on.
  Dl_info info;
  struct link_map* owner = nullptr;
  struct link_map* own = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      dlinfo(module->codeBase, RTLD_DI_LINKMAP, &own) != 0 || owner != own) {
    return nullptr;
  }
  return address;
}

void FreeMemoryModule(MemoryModule* module) {
  if (!module) return;
  if (module->codeBase) dlclose(module->codeBase);
  if (module->fd >= 0) close(module->fd);
  delete module;
}

}  // namespace yz
