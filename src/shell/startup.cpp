#include "shell/startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSysInfo>
#include <QTranslator>
#include <memory>

#include "session/globals.h"
#include "session/http.h"
#include "session/main_surface.h"

namespace yz {

void InitAppInfo() {
  AppInfoRecord& app = G().appInfo;
  app.computerName = QSysInfo::machineHostName().toStdString();
  PickUserAgent();
}

void ShowVersionStatus() {
  const AppInfoRecord& app = G().appInfo;
  const std::string latest = app.latestVersion.empty() ? "未知" : app.latestVersion;
  SetMainStatusPane(7, "当前:v" + app.softwareVersion + "  数据:" + app.dataVersion + "  最新:" + latest);
}

bool InstallQtChineseTranslation() {
  // One translator for the program's life; a second call finds it in place.
  static std::unique_ptr<QTranslator> translator;
  if (translator) return true;
  auto loaded = std::make_unique<QTranslator>();
  if (!loaded->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  if (!QCoreApplication::installTranslator(loaded.get())) return false;
  translator = std::move(loaded);
  return true;
}

}  // namespace yz
