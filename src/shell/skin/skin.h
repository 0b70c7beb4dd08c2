#pragma once
// The program's skin: the skin engine, a library built with the program and
// carried inside it, is mapped from memory at start-up (LoadSkinLibrary) and
// handed the built-in style sheet once the main window exists
// (ApplyEmbeddedSkin). Every failure is silent and leaves the desktop's look.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace yz {

struct MemoryModule;

// The mapped skin engine, or nullptr; set once at start-up and kept until the
// program ends.
extern MemoryModule* skinModule;

// The skin engine's image as built (a shared library, zlib-compressed).
std::span<const unsigned char> SkinLibraryImage();
// The built-in skin: the program's style sheet, UTF-8.
std::string EmbeddedSkinFile();

// The name of the engine's export that applies a skin.
inline constexpr const char* kAttachSkinExport = "AttachSkinResource";

// Maps the skin engine into skinModule; a second call keeps the first module.
void LoadSkinLibrary();
// Hands the skin to the engine's export; nothing happens without the engine
// or its export, and the engine's answer is not used.
void ApplyEmbeddedSkin(std::string_view skinFile, const char* password, int32_t hue, int32_t saturation,
                       int32_t brightness);

}  // namespace yz
