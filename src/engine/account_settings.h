#pragma once
// The per-account settings file: "Setting/JB_<server id>_<player>.ini" in the
// run directory, read once per login and written by the settings window.

#include <cstdint>
#include <string>

namespace yz {

struct SessionContext;

// The file of one account. Both names come from the game page, so each goes
// through the file-name sanitiser and the file stays inside Setting/.
std::string AccountSettingsPath(const std::string& serverId, const std::string& playerName);

// Fills session.settings from the file at settings.iniPath (defaults for
// anything the file lacks) and registers the boss key it names.
void LoadAccountSettings(SessionContext& session);

// Writes every stored field to settings.iniPath, keeping the file's other
// sections and keys. False (and a log line) when the file could not be
// written; the old file is then left as it was.
bool SaveAccountSettings(SessionContext& session);

// How the file spells values: a flag is "真" or "假" and only "真" reads as
// true; a number is read from its leading decimal digits (optional sign),
// 0 when there are none, held to the 32-bit range.
bool ParseSettingBool(const std::string& text);
const char* SettingBoolText(bool value);
int32_t ParseSettingInt(const std::string& text);
// The same number before it is held to the 32-bit range: past the range it
// is some value beyond it, so a caller can tell the text did not fit.
int64_t ParseSettingNumber(const std::string& text);

}  // namespace yz
