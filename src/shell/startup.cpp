#include "shell/startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSysInfo>
#include <QTranslator>
#include <memory>

#include "platform/files.h"
#include "platform/hotkey_x11_view.h"
#include "platform/http_worker.h"
#include "platform/message_dialog.h"
#include "session/globals.h"
#include "session/http.h"
#include "session/main_surface.h"
#include "session/startup_data.h"
#include "shell/disclaimer_window.h"
#include "shell/main_window.h"
#include "shell/registration.h"
#include "shell/updater_window.h"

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

void OnMainWindowCreated(MainWindow& window) {
  AppInfoRecord& app = G().appInfo;
  app.title = "砚舟浏览器-731K";
  window.setWindowTitle(QString::fromStdString(app.title));
  app.softwareVersion = "1.0.4";
  app.dataVersion = "2013111701";
  InitAppInfo();
  LoadStartupData();
  RunUpdaterWindow(&window);
  ShowVersionStatus();
  MakeDirectories(RunPath("Setting"));
  ShowDisclaimerIfWanted(&window);
}

int ProgramEntry(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("yanzhou"));
  // The program speaks Chinese whatever the desktop's language: its own
  // texts are Chinese, so Qt's buttons should be too.
  InstallQtChineseTranslation();
  SetDefaultDialogs(&MessageBoxDialogs());
  SetDefaultHotkeys(DesktopHotkeys());
  AllocateGlobals();
  SetDefaultUserAgent();
  RegisterAll();
  int code = 0;
  {
    MainWindow window;
    window.show();
    OnMainWindowCreated(window);
    code = QApplication::exec();
  }
  ShutdownHttpWorkers();
  ReleaseGlobals();
  return code;
}

}  // namespace yz
