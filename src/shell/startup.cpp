#include "shell/startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSysInfo>
#include <QTranslator>
#include <bitset>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/ini.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"
#include "session/http.h"
#include "session/log.h"
#include "session/main_surface.h"

namespace yz {

namespace {

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The value of a setting that must have one form: a value of another form is
// logged and read as empty, so nothing half-valid reaches the server.
std::string ReadCheckedUpdateSetting(const IniFile& ini, const char* key, bool (*valid)(std::string_view)) {
  std::string value = ini.Read(kUpdateSection, key, "");
  if (value.empty() || valid(value)) return value;
  AppendLog(CurrentSession(), std::string("[系统]设置文件 ") + kWebSetFile + " [" + kUpdateSection + "] " + key +
                                  " 的值格式不对，已忽略");
  return {};
}

}  // namespace

bool IsEnvelopeAlphabet(std::string_view text) {
  if (text.size() != 64) return false;
  std::bitset<256> seen;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsBase64Char(c) || seen[byte]) return false;
    seen[byte] = true;
  }
  return true;
}

bool IsCipherKey(std::string_view text) {
  if (text.size() != 16) return false;
  int ats = 0;
  for (char c : text) {
    if (c == '@') {
      ++ats;
    } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return ats == 1;
}

void InitAppInfo() {
  AppInfoRecord& app = G().appInfo;
  const IniFile ini = IniFile::Load(RunPath(kWebSetFile));
  app.productId = "vjk";
  app.envelopeAlphabet = ReadCheckedUpdateSetting(ini, kEnvelopeAlphabetKey, IsEnvelopeAlphabet);
  app.cipherKey = ReadCheckedUpdateSetting(ini, kCipherKeyKey, IsCipherKey);
  for (std::size_t i = 0; i < app.serverUrls.size(); ++i)
    app.serverUrls[i] = ini.Read(kUpdateSection, kServerUrlKeys[i], "");
  app.computerName = QSysInfo::machineHostName().toStdString();
  PickUserAgent();
}

void ShowVersionStatus() {
  const AppInfoRecord& app = G().appInfo;
  const std::string latest = app.latestVersion.empty() ? "未知" : app.latestVersion;
  SetMainStatusPane(7, "当前:v" + app.softwareVersion + "  数据:" + app.dataVersion + "  最新:" + latest);
}

bool InstallQtChineseTranslation() {
  // Qt's widgets and the web engine's page menu (back, reload, save page …)
  // each have a catalogue of their own, and each one that is there is used
  // even when the other is missing. One translator per catalogue for the
  // program's life; a second call finds those in place and tries the rest.
  constexpr const char* kCatalogues[] = {"qtbase_zh_CN", "qtwebengine_zh_CN"};
  static std::map<std::string, std::unique_ptr<QTranslator>> installed;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : kCatalogues) {
    if (installed.count(catalogue) != 0) continue;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QString::fromLatin1(catalogue), folder) &&
        QCoreApplication::installTranslator(translator.get())) {
      installed.emplace(catalogue, std::move(translator));
    }
  }
  return installed.size() == std::size(kCatalogues);
}

}  // namespace yz
