#pragma once
// What the program sets up at start that needs no window.

#include <string_view>

namespace yz {

// The version line on pane 7 of the status bar.
void ShowVersionStatus();
// Qt's own texts (the standard buttons of message boxes, the edit boxes'
// menus, the web page's menu) in Chinese, from the system's Qt translations;
// false when they are not installed, and the texts stay English.
bool InstallQtChineseTranslation();

// Setting/WebSet.ini, section [Update]: the update server's endpoints and the
// parameters of its message envelope. They must match the server, so they are
// settings, empty until the user sets them.
inline constexpr const char* kUpdateSection = "Update";
inline constexpr const char* kEnvelopeAlphabetKey = "EnvelopeAlphabet";
inline constexpr const char* kCipherKeyKey = "CipherKey";
// The public key that signs every file the update offers.
inline constexpr const char* kPublicKeyKey = "PublicKey";
inline constexpr const char* kServerUrlKeys[] = {"Server1", "Server2", "Server3", "Server4"};

// The 64 characters of standard base64, each once, in any order.
bool IsEnvelopeAlphabet(std::string_view text);
// 16 characters of A-Z and 0-9, exactly one of them replaced by "@".
bool IsCipherKey(std::string_view text);

// Fills the application record's built-in members: the product id, the
// envelope's alphabet and key and the endpoints from the settings, the host
// name, and the user-agent. A malformed alphabet or key is logged and left
// empty.
void InitAppInfo();

}  // namespace yz
