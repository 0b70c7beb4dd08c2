/*
 * Loads a skin engine library embedded in the program into memory, then applies the style sheet
 * bundled as a Qt resource through that engine. LoadSkinLibrary must run first: ApplyEmbeddedSkin
 * works only once skinModule is set and otherwise does nothing.
 */
#include "shell/skin/skin.h"

#include <QFile>
#include <cstring>

#include "platform/module_loader.h"
#include "session/protocol/zlib_inflate.h"

namespace yz {

// Written by the build from the skin engine's library file.
extern const unsigned char kSkinLibraryImage[];
extern const std::size_t kSkinLibraryImageSize;

// Set by LoadSkinLibrary, which does nothing while this is non-null.
MemoryModule* skinModule = nullptr;

namespace {

// The engine is a few megabytes at most, even built with the sanitizers.
constexpr std::size_t kSkinLibraryInflateCap = std::size_t{64} << 20;

using AttachSkinResourceFunction = int32_t (*)(const void* data, int32_t size, const char* password, int32_t hue,
                                               int32_t saturation, int32_t brightness);

}  // namespace

std::span<const unsigned char> SkinLibraryImage() { return {kSkinLibraryImage, kSkinLibraryImageSize}; }

std::string EmbeddedSkinFile() {
  QFile file(QStringLiteral(":/skin/yanzhou.qss"));
  // A missing or unreadable resource gives an empty string.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void LoadSkinLibrary() {
  if (skinModule) return;
  std::span<const unsigned char> image = SkinLibraryImage();
  // The build stores the library compressed; a plain image is taken as it is.
  std::string inflated;
  // An image shorter than four bytes, or not opening with the ELF signature, is taken as zlib data
  // and inflated up to 64 MiB.
  if (image.size() < 4 || std::memcmp(image.data(),
                                      "\x7f"
                                      "ELF",
                                      4) != 0) {
    inflated = ZlibUncompress(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                              kSkinLibraryInflateCap);
    image = {reinterpret_cast<const unsigned char*>(inflated.data()), inflated.size()};
  }
  skinModule = LoadModuleFromMemory(image);
}

void ApplyEmbeddedSkin(std::string_view skinFile, const char* password, int32_t hue, int32_t saturation,
                       int32_t brightness) {
  if (!skinModule) return;
  void* address = GetMemoryModuleExport(skinModule, kAttachSkinExport);
  if (!address) return;
  // The engine takes the size as int32_t, so a larger sheet is skipped rather than truncated.
  if (skinFile.size() > static_cast<std::size_t>(INT32_MAX)) return;
  const auto attach = reinterpret_cast<AttachSkinResourceFunction>(address);
  // A null password goes to the engine as an empty string, and the engine's return value is
  // ignored.
  attach(skinFile.data(), static_cast<int32_t>(skinFile.size()), password ? password : "", hue, saturation, brightness);
}

}  // namespace yz
