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

// The first whole set of start parameters in a page's text: the stretch of
// the text that ParseLoginParameters takes it from. A set is whole when the
// parse gives what a login needs, well formed: a server address that is an
// address or host name, a port of 1..65535, a player's name and hash code.
// It is one client's: no value ends in a backslash (an escaped copy in a
// script's string, "\"&ip=1.2.3.4\"") and none runs over a tag ("<" or ">":
// the text of an element, "&player_name=p1</p><p class="); every pair it
// takes stands alone in its string, neither holding a further pair in its
// value (a flashvars copy's "&player_name=p1&hash_code=...") nor held in
// another's (a role switch link's "...&player_name=p2&hash_code=H"); every
// key that the address's own script, element or text gives is taken from
// there, not from a link or element before it; and the address, port, name
// and code stand together, with no other occurrence of those four keys
// between them (a help link's "&ip=check" before the client's own set is no
// part of it). The set ends with the script, element or text that gives the
// last of those four: a further key that it does not give by then is
// absent, whatever a later script or element holds (a statistics script's
// "&time=" neither completes the set nor, running on over a tag, refuses
// it). The text is tried from its beginning, then from each occurrence of a
// key on, in order: first for a set of which no pair stands in a comment or
// a <noscript> (an old client left in a comment, a copy for browsers without
// scripts), then, when there is none and the document has wholly arrived,
// for any (a client for old browsers only, in a conditional comment). While
// it still arrives, a copy may be all that came of it so far, its live
// client on the way. Nothing when no set is whole, or when the text holds
// the address key only in other letter case than "&ip=".
std::optional<std::string_view> FindWholeLoginParameters(std::string_view html, bool arrived);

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
