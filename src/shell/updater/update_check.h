#pragma once
// The start-up update check: the program's and the game data's versions go
// to the update server, whose reply names the official site, a message for
// the log and the list of files on offer; the files newer than their local
// copies stay in UpdateList.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/records/update_records.h"

namespace yz {

inline constexpr const char* kDataFileName = "zidevi.dll";

// True when UpdateList holds something to download. Talks to the server only
// when an endpoint, the cipher key and the envelope alphabet are configured.
// False, with nothing shown or logged, when the program began to quit while
// the check waited for the server.
bool CheckForUpdates();
// "a.b.c" as a * 10000 + b * 100 + c, wrapped to 32 bits; parts that are not
// numbers count 0, parts after the third are ignored.
int32_t ParseVersionNumber(std::string_view text);
// Fills list, AppInfo.latestVersion and the change log from the server's
// list text.
void ParseUpdateList(std::string_view text, std::vector<UpdateEntry>& list);
// Keeps the entries newer than the local file they match, in list order;
// locals[0] is the running program and matches every program file.
void FilterNewerEntries(std::vector<UpdateEntry>& list, const std::vector<UpdateEntry>& locals);
// A listed file whose name ends in "exe", any case.
bool IsProgramFile(std::string_view fileName);
// The running program's file name, without its folder.
std::string OwnProgramName();
// Opens the official site when its address is http or https.
void OpenOfficialSite();

}  // namespace yz
