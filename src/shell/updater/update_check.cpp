/*
 * Runs the start-up update check and the parsing behind it. CheckForUpdates records the local
 * program and data versions in G().update.localFileVersions, then posts an "opencheck" envelope
 * carrying a time nonce. It peels the reply's layers into a JSON object and uses it only when its
 * RMD5 is the MD5 of that nonce. ParseUpdateList turns the reply's updateinfo text into entries,
 * also setting AppInfo.latestVersion and the change log. FilterNewerEntries then drops what is not
 * newer than its local copy, comparing the numbers ParseVersionNumber builds. Status and
 * change-log text reach the window only through the hooks in G().update.
 */
#include "shell/updater/update_check.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <optional>

#include "platform/ascii.h"
#include "platform/desktop_services.h"
#include "platform/dialogs.h"
#include "platform/json.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/text_helpers.h"
#include "shell/program_exit.h"
#include "shell/updater/download_loop.h"
#include "shell/updater/envelope.h"

namespace yz {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Always gives at least one part: "" gives one empty part and "a..b" gives "a", "", "b", so
// parts[0] can be read without a check.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// An optional sign and the leading decimal digits, in 32-bit arithmetic that
// wraps rather than overflows; 0 when there are none.
uint32_t LeadingNumber(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  // A minus sign negates in unsigned arithmetic: "-5" gives 4294967291, which WrapToInt32 turns
  // back into -5.
  return negative ? 0u - value : value;
}

int32_t WrapToInt32(uint32_t value) { return static_cast<int32_t>(value); }

// A version part: an optional sign and digits, blanks around them allowed;
// anything else is not a number and counts 0.
uint32_t VersionPart(std::string_view text) {
  std::string_view digits = Trim(text);
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  return LeadingNumber(text);
}

void SetStatus(const std::string& text) {
  if (G().update.statusHook) G().update.statusHook(text);
}

// A reply member as text; an absent member reads as "0".
std::string MemberText(const Json& reply, std::string_view name) {
  return reply.Has(name) ? reply.Get(name).AsString() : std::string("0");
}

// The member is base64 of UTF-8 text; an absent one reads as "0", whose length is not a multiple
// of 4, so it decodes to "".
std::string DecodeFreeText(const Json& reply, std::string_view name) {
  return Utf8BytesToAnsi(Base64DecodeStandard(MemberText(reply, name)));
}

bool EndpointConfigured() {
  for (const std::string& url : G().appInfo.serverUrls) {
    if (!url.empty()) return true;
  }
  return false;
}

// The program must stay at index 0 and the data file at 1, because Matches treats index 0 as any
// program file.
void BuildLocalFileVersions() {
  const AppInfoRecord& app = G().appInfo;
  UpdateEntry program;
  program.fileName = OwnProgramName();
  program.versionText = app.softwareVersion;
  program.versionNumber = ParseVersionNumber(app.softwareVersion);
  UpdateEntry data;
  data.fileName = kDataFileName;
  data.versionText = app.dataVersion;
  // The data version is compared as the plain number it is.
  data.versionNumber = WrapToInt32(LeadingNumber(app.dataVersion));
  G().update.localFileVersions = {program, data};
}

// The program is matched by its "exe" ending, not its name, so it compares with the running one
// even when the names differ; other files match by name, ignoring ASCII case.
bool Matches(const UpdateEntry& entry, const std::vector<UpdateEntry>& locals, std::size_t localIndex) {
  if (localIndex == 0) return IsProgramFile(entry.fileName);
  return EqualsIgnoreAsciiCase(entry.fileName, locals[localIndex].fileName);
}

}  // namespace

bool IsProgramFile(std::string_view fileName) {
  return fileName.size() >= 3 && EqualsIgnoreAsciiCase(fileName.substr(fileName.size() - 3), "exe");
}

std::string OwnProgramName() {
  if (!QCoreApplication::instance()) return "yanzhou";
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

void OpenOfficialSite() {
  const std::string& url = G().appInfo.officialSiteUrl;
  // Only the first eight characters are lower-cased for the test; the address is opened as stored,
  // and an empty one opens nothing.
  const std::string lower = AsciiToLower(url.substr(0, 8));
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return;
  CurrentUrlOpener().Open(url);
}

// "1.2.3" gives 10203 and "2.10" gives 21000; a part above 99 spills into the next place, so
// "1.2.150" gives 10350, like "1.3.50".
int32_t ParseVersionNumber(std::string_view text) {
  if (text.empty()) return 0;
  const std::vector<std::string_view> parts = Split(text, '.');
  uint32_t value = VersionPart(parts[0]) * 10000u;
  if (parts.size() >= 2) value += VersionPart(parts[1]) * 100u;
  if (parts.size() >= 3) value += VersionPart(parts[2]);
  return WrapToInt32(value);
}

void ParseUpdateList(std::string_view text, std::vector<UpdateEntry>& list) {
  list.clear();
  AppInfoRecord& app = G().appInfo;
  for (std::string_view line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line reads name$version$size$url$must, with an optional sixth field for the build; one of
    // fewer than five fields, change-log lines among them, is skipped. Every program entry
    // rewrites latestVersion, so the last one wins.
    const std::vector<std::string_view> fields = Split(line, '$');
    if (fields.size() < 5) continue;
    UpdateEntry entry;
    entry.fileName = std::string(Trim(fields[0]));
    entry.versionText = std::string(Trim(fields[1]));
    entry.versionNumber = ParseVersionNumber(entry.versionText);
    entry.size = WrapToInt32(LeadingNumber(fields[2]));
    entry.url = std::string(fields[3]);
    entry.mustUpdate = fields[4] == "1";
    if (IsProgramFile(entry.fileName)) {
      app.latestVersion = "v" + entry.versionText;
      if (fields.size() >= 6) app.latestVersion += " build " + std::string(fields[5]);
    }
    list.push_back(std::move(entry));
  }
  if (text.find("UpdateInfo:") != std::string_view::npos) {
    const std::string_view start = "UpdateInfo:";
    // Positions are 1-based, 0 meaning not found. For "UpdateInfo:abcUpdateInfo_End", from is 1
    // and end is 15, so 15 - 1 - 11 = 3 bytes are taken from index 11: "abc". Without the end
    // marker the change log is emptied.
    const std::size_t from = FindText(text, start, 1, true);  // 1-based
    const std::size_t end = FindText(text, "UpdateInfo_End", from + start.size(), true);
    UpdateState& update = G().update;
    update.changeLog =
        end == 0 ? std::string() : std::string(text.substr(from - 1 + start.size(), end - from - start.size()));
    if (!update.changeLog.empty() && update.changeLogHook) update.changeLogHook(update.changeLog);
  }
}

void FilterNewerEntries(std::vector<UpdateEntry>& list, const std::vector<UpdateEntry>& locals) {
  // Walks backwards so an erase does not shift an entry not yet visited. The first matching local
  // decides; a newer compulsory entry sets AppInfo.mustUpdate, which this never clears. An entry
  // matching no local is kept.
  for (std::size_t i = list.size(); i-- > 0;) {
    for (std::size_t k = 0; k < locals.size(); ++k) {
      if (!Matches(list[i], locals, k)) continue;
      if (list[i].versionNumber <= locals[k].versionNumber) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (list[i].mustUpdate) {
        G().appInfo.mustUpdate = true;
      }
      break;
    }
  }
}

bool CheckForUpdates() {
  BuildLocalFileVersions();
  AppInfoRecord& app = G().appInfo;
  // Nothing is sent or shown then, yet the local versions above are already recorded.
  if (!EndpointConfigured() || app.cipherKey.empty() || app.envelopeAlphabet.empty()) return false;

  // The server must return the MD5 of this nonce as RMD5, checked below; a reply whose RMD5
  // differs is not used.
  const std::string nonce = GetTimeMillisText();
  const PairList pairs = {
      {"softver", app.softwareVersion},
      {"dbver", app.dataVersion},
      {"r", nonce},
      {"pcname", app.computerName},
  };
  const std::string reply = PostToUpdateServers(BuildServerEnvelope("opencheck", pairs));
  // The user quit while the check waited: no box, no line, no download.
  if (IsQuitting()) return false;
  Dialogs& dialogs = CurrentDialogs();

  // Two plain-text failures come before any decoding: a reply starting "err:code", and an HTML
  // error page, where answering no ends the program.
  if (reply.rfind("err:code", 0) == 0) {
    dialogs.Message(nullptr, "提示", "未知软件", DialogIcon::Warning);
    return false;
  }
  if (reply.find("<title>Error</title>") != std::string::npos) {
    if (!dialogs.Ask(nullptr, "提示", "程序初始化出错了，可能会影响正常使用！\r\n是否继续使用！",
                     DialogIcon::Question)) {
      EndProgram(0);
    }
    return false;
  }
  // The layers come off in reverse: the custom-alphabet base64, the bytes read as UTF-8 up to a
  // zero byte, then the cipher.
  const std::string decoded = DecryptServerReply(
      Utf8BytesToAnsi(Base64DecodeWithAlphabet(reply, G().appInfo.envelopeAlphabet, true)), G().appInfo.cipherKey);
  const Json json = Json::Parse(decoded);
  if (!json.IsObject()) {
    if (!dialogs.Ask(nullptr, "提示", "初始化文件失败!是否继续挂机？", DialogIcon::Information)) {
      OpenOfficialSite();
      EndProgram(0);
    }
    return false;
  }
  if (MemberText(json, "RMD5") != Md5Hex(nonce)) {
    SetStatus("初始化文件失败，无法更新!");
    return false;
  }
  // Re-read: a dialog or a wait above may have run other code.
  AppInfoRecord& info = G().appInfo;
  info.mustUpdate = MemberText(json, "MustUpdate") == "1";
  // Read before the list is checked, so the failure box below opens the address this reply names.
  info.officialSiteUrl = DecodeFreeText(json, "weburl");
  AppendLogRaw(DecodeFreeText(json, "msg") + "\r\n");
  const std::string listText = DecodeFreeText(json, "updateinfo");
  UpdateState& update = G().update;
  ParseUpdateList(listText, update.updateList);

  // "-" holds no "$" and yields no entry; it skips this failure and ends as up to date after the
  // filter.
  if (update.updateList.empty() && listText != "-") {
    SetStatus("未找到文件信息，无法更新!");
    if (dialogs.Ask(nullptr, "提示", "检查更新失败!是否进入网站手动检查更新？", DialogIcon::Information)) {
      OpenOfficialSite();
      EndProgram(0);
    }
    return false;
  }
  FilterNewerEntries(update.updateList, update.localFileVersions);
  if (update.updateList.empty()) {
    SetStatus("当前为最新文件，无需更新!");
    return false;
  }
  PrepareDownloads(update.updateList);
  return true;
}

}  // namespace yz
