// The update server's reply, from its bytes to the files that stay on the
// list. The first byte chooses the way in (even: the reply's envelope, whose
// "updateinfo" member is the list; odd: the rest is the list text itself).
// Whatever the bytes, the kept entries are the parsed ones in their order,
// less those not newer than the local file they match.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "platform/ascii.h"
#include "platform/json.h"
#include "session/globals.h"
#include "shell/updater/envelope.h"
#include "shell/updater/update_check.h"

namespace {

using namespace yz;

constexpr const char* kKey = "ABCDEFGH@1234567";
constexpr const char* kAlphabet = "ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba9876543210+/";

std::string ListFromReply(std::string_view reply) {
  const std::string text = DecryptServerReply(Utf8BytesToAnsi(Base64DecodeWithAlphabet(reply, kAlphabet, true)), kKey);
  const Json json = Json::Parse(text);
  if (!json.IsObject() || !json.Has("updateinfo")) return {};
  return Utf8BytesToAnsi(Base64DecodeStandard(json.Get("updateinfo").AsString()));
}

// Whether entry matches local k by the filter's rule: the program (first
// local) matches every program file, the others equal names.
bool Matches(const UpdateEntry& entry, const std::vector<UpdateEntry>& locals, std::size_t k) {
  return k == 0 ? IsProgramFile(entry.fileName) : EqualsIgnoreAsciiCase(entry.fileName, locals[k].fileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string listText = data[0] % 2 == 0 ? ListFromReply(rest) : std::string(rest);

  std::vector<UpdateEntry> parsed;
  ParseUpdateList(listText, parsed);
  for (const UpdateEntry& entry : parsed) {
    fuzz::Check(entry.versionNumber == ParseVersionNumber(entry.versionText), "version number is the parsed text");
  }
  std::vector<UpdateEntry> locals(2);
  locals[0].fileName = "yanzhou";
  locals[0].versionNumber = ParseVersionNumber("1.0.4");
  locals[1].fileName = "zidevi.dll";
  locals[1].versionNumber = 2013111701;
  std::vector<UpdateEntry> kept = parsed;
  FilterNewerEntries(kept, locals);

  std::size_t next = 0;
  for (const UpdateEntry& entry : kept) {
    while (next < parsed.size() && (parsed[next].fileName != entry.fileName || parsed[next].url != entry.url)) ++next;
    fuzz::Check(next < parsed.size(), "kept entries are parsed entries in their order");
    ++next;
    for (std::size_t k = 0; k < locals.size(); ++k) {
      if (!Matches(entry, locals, k)) continue;
      fuzz::Check(entry.versionNumber > locals[k].versionNumber, "a kept entry is newer than its local file");
      break;
    }
  }
  G().appInfo = AppInfoRecord{};
  return 0;
}
