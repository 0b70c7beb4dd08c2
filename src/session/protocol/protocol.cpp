/*
 * Keeps the current protocol description in G().protocol and looks for another version when the
 * server reports one. InstallProtocolDescription fills the three tables and the version, from the
 * built-in compressed copy or from a given value, and then rebuilds the index over them.
 * FindProtocolDescription tries the per-server cache file first and then a download, and
 * FetchProtocolDescription installs whatever it finds. Every compressed source is inflated under
 * the description cap by ParseCompressedDescription.
 */
#include "session/protocol/protocol.h"

#include "platform/files.h"
#include "platform/pump.h"
#include "session/codec/packet_codec.h"
#include "session/globals.h"
#include "session/http.h"
#include "session/log.h"
#include "session/protocol/zlib_inflate.h"

namespace yz {

// The program's own description, compressed at build time from
// resources/protocol/protocol.json (tools/embed.cpp).
extern const unsigned char kEmbeddedProtocol[];
extern const std::size_t kEmbeddedProtocolSize;

namespace {

// A download shorter than this is an error page or nothing at all.
constexpr std::size_t kMinimumDownloadBytes = 10000;

// A string version is used as it is and an integer becomes its decimal text. This way "ver": 123
// and "ver": "123" both match a curVer of "123".
std::string VersionText(const Json& description) {
  const Json ver = description.Get("ver");
  if (ver.IsString()) return ver.AsString();
  if (ver.IsInt()) return std::to_string(ver.AsInt64());
  return ver.AsString();  // another kind: its JSON text; absent: ""
}

// Inflated and parsed, or an empty value.
Json ParseCompressedDescription(std::string_view bytes) {
  // A failed, oversized or empty inflation gives "", which returns an empty value without an
  // attempt to parse.
  const std::string text = ZlibUncompress(bytes, kDescriptionInflateCap);
  if (text.empty()) return {};
  return Json::Parse(text);
}

}  // namespace

void InitWireTypeNames() {
  G().protocol.wireTypeNames = {"BooleanUtil", "ByteUtil",  "DoubleUtil", "FloatUtil", "IntUtil",
                                "LongUtil",    "ShortUtil", "StringUtil", "JSONUtil"};
  // The index holds type lists compiled against the names.
  ResetProtocolIndex();
}

// When the built-in copy does not parse, the function returns before any table is touched, so the
// previous description stays installed.
void InstallProtocolDescription(const Json& description, bool fromGiven) {
  Json working;
  if (fromGiven) {
    working = description;
  } else {
    const std::string_view packed(reinterpret_cast<const char*>(kEmbeddedProtocol), kEmbeddedProtocolSize);
    working = ParseCompressedDescription(packed);
    if (working.IsEmpty()) {
      AppendLog(CurrentSession(), kLogBuiltInUnparsable);
      return;
    }
  }
  // All four values are replaced first and the index is reset only afterwards, because the index
  // is compiled against these tables.
  ProtocolTables& tables = G().protocol;
  tables.moduleIdTable = working.Get("Mod");
  tables.moduleTable = working.Get("Object");
  tables.statusCodeTable = working.Get("Int");
  tables.protocolVersion = VersionText(working);
  ResetProtocolIndex();
}

std::string ProtocolCachePath(std::string_view serverId) {
  return RunPath("Setting/PTL_" + SanitiseFileName(serverId));
}

void FetchProtocolDescription(SessionContext& session, std::string_view curVer) {
  if (const Json found = FindProtocolDescription(session, curVer); !found.IsEmpty()) {
    InstallProtocolDescription(found, true);
  }
}

Json FindProtocolDescription(SessionContext& session, std::string_view curVer, const StepEnded& ended) {
  if (curVer.empty()) {
    AppendLog(session, kLogUnknownVersion);
    return {};
  }
  // A version that is already installed is not an error: the function returns empty without
  // logging anything.
  if (curVer == G().protocol.protocolVersion) return {};

  const std::string path = ProtocolCachePath(session.connection.serverId);
  // A cache entry with the right version saves the download. A cache that does not parse or holds
  // another version is logged, and the code falls through to the network.
  if (FileExists(path)) {
    const std::optional<std::string> cached = ReadWholeFile(path);
    const Json parsed = ParseCompressedDescription(cached.value_or(std::string()));
    if (parsed.IsEmpty()) {
      AppendLog(session, kLogCacheUnparsable);
    } else if (VersionText(parsed) == curVer) {
      return parsed;
    } else {
      AppendLog(session, kLogCacheWrongVersion);
    }
  }

  // The game-data server's base address is a setting; without one there is
  // nothing to ask, which reads as a failed download.
  const std::string& base = G().gameDatabase.gameDataBaseUrl;
  std::string bytes;
  if (!base.empty()) bytes = HttpRequest(base + "protocols/" + std::string(curVer) + ".txt", "GET", "", 90);
  // ended is asked only after the request returns, before any log line or cache write, so a caller
  // that has been abandoned leaves no trace.
  if (ended && ended()) return {};
  // An empty base address or a failed request gives empty bytes, and those fail here with the
  // short downloads. For example, 9999 bytes is rejected.
  if (bytes.size() < kMinimumDownloadBytes) {
    AppendLog(session, kLogDownloadFailed);
    return {};
  }
  const Json parsed = ParseCompressedDescription(bytes);
  if (parsed.IsEmpty()) {
    AppendLog(session, kLogDownloadUnparsable);
    return {};
  }
  if (VersionText(parsed) != curVer) {
    AppendLog(session, kLogDownloadWrongVersion);
    return {};
  }
  AppendLog(session, kLogDownloadOk);
  // The cache is written only after the parse and the version check. It holds the compressed bytes
  // as downloaded, which is the same form the cache read above inflates.
  MakeDirectories(RunPath("Setting"));
  WriteFileAtomically(path, bytes);
  return parsed;
}

}  // namespace yz
