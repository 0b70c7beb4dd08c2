#pragma once
// Reading the game client's start parameters out of the game page's HTML.

#include <optional>
#include <string>
#include <string_view>

namespace yz {

struct SessionContext;

// Fills the session's connection record from the page. Sets pageLoginDone on
// entry and clears it again when the page names no player. True when a
// server address was found.
bool ParseLoginParameters(SessionContext& session, std::string_view html, std::optional<bool> withServerId = {});

// "%XX" escapes to bytes (either letter case), everything else unchanged, and
// the bytes read as UTF-8.
std::string UrlDecodeUtf8(std::string_view text);
// UTF-8 bytes to text, ending at the first zero byte; invalid sequences
// become U+FFFD.
std::string Utf8BytesToText(std::string_view bytes);
// UTF-16LE bytes to text, ending at the first zero character.
std::string WideBytesToText(std::string_view bytes);

// Removes ASCII and full-width spaces at both ends.
std::string TrimPageSpaces(std::string_view text);

}  // namespace yz
