#pragma once
// Loads a shared library of our own build from bytes held in memory, without
// ever writing it to disk: the bytes go into an anonymous memory file and the
// system loader maps that file, so relocation, symbol binding and page
// protection stay the system's. Only images of this program's own build are
// accepted: ELF, of our class, byte order and machine, and position
// independent (ET_DYN).

#include <cstddef>
#include <cstdint>
#include <span>

namespace yz {

struct MemoryModule {
  void* codeBase = nullptr;  // the loader's handle of the library
  int fd = -1;               // the memory file it was mapped from
  int32_t initialized = 0;   // 1 once the library is loaded (its constructors ran)
};

// The loaded module, or nullptr when the image is not one of ours or the
// system refuses it. The memory file stays open until FreeMemoryModule.
MemoryModule* LoadModuleFromMemory(std::span<const unsigned char> image);

// The address of the module's own exported symbol of exactly that name, or
// nullptr; a symbol that only a library the module depends on defines is not
// the module's.
void* GetMemoryModuleExport(const MemoryModule* module, const char* name);

// Unloads the module and closes its memory file.
void FreeMemoryModule(MemoryModule* module);

}  // namespace yz
