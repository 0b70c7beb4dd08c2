#pragma once
// The protocol description: which modules and actions the game server knows,
// with their ids, their request and response type lists and the status
// constants. The installed description lives in G().protocol (moduleTable =
// "Object", moduleIdTable = "Mod", statusCodeTable = "Int",
// protocolVersion = "ver"); the packet codec and every reply handler read it
// from there.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/pump.h"

namespace yz {

struct SessionContext;

// Fills G().protocol.wireTypeNames with the nine wire type names, in the
// order in which the codec tests them.
void InitWireTypeNames();

// fromGiven false: installs the built-in description (inflated from the
// program's own compressed copy and parsed; a copy that does not parse is
// logged and changes nothing). fromGiven true: installs the given value as it
// is, shared, not validated.
void InstallProtocolDescription(const Json& description, bool fromGiven);

// Makes the description of version curVer current, from the cache file
// Setting/PTL_<server id> or from the game-data server, logging each
// outcome. Leaves the installed description and the cache as they
// were on every failure.
void FetchProtocolDescription(SessionContext& session, std::string_view curVer);
// The same in two steps, for a caller that must look again after the
// download's wait: the description to install, empty when there is none to
// install (the version is current already, or every source failed).
// ended is asked when the download's wait ends: a caller that no
// longer wants the description (a newer login took over, the program is
// ending) gets none, and the download ends without a line and leaves the
// cache file as it was.
Json FindProtocolDescription(SessionContext& session, std::string_view curVer, const StepEnded& ended = {});

// The cache file of a server id: RunPath("Setting/PTL_" + sanitised id).
std::string ProtocolCachePath(std::string_view serverId);

// The log texts of this part, for the tests.
inline constexpr const char* kLogBuiltInUnparsable = "[协议]协议文件无法解析，无法正常游戏！";
inline constexpr const char* kLogUnknownVersion = "[协议]未知协议版本";
inline constexpr const char* kLogCacheUnparsable = "本地协议文件无法解析，获取网络协议！";
inline constexpr const char* kLogCacheWrongVersion = "本地协议版本不正确，获取网络协议！";
inline constexpr const char* kLogDownloadFailed = "获取协议失败！网络异常或协议未更新";
inline constexpr const char* kLogDownloadUnparsable = "获取的协议文件无法解析，无法正常游戏！";
inline constexpr const char* kLogDownloadWrongVersion = "获取的协议版本不正确，无法正常游戏！";
inline constexpr const char* kLogDownloadOk = "获取的协议版本OK！";

}  // namespace yz
