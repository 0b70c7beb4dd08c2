// The program: the application, its services, the registries and the main
// window.

#include <QApplication>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_store_view.h"
#include "platform/browser/browser_view.h"
#include "platform/desktop_services.h"
#include "platform/files.h"
#include "platform/hotkey_x11_view.h"
#include "platform/http_worker.h"
#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "platform/site_opener_view.h"
#include "session/globals.h"
#include "session/http.h"
#include "session/log.h"
#include "shell/main_window.h"
#include "shell/registration.h"
#include "shell/skin/skin.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("yanzhou"));
  // The program speaks Chinese whatever the desktop's language: its own
  // texts are Chinese, so Qt's buttons should be too.
  yz::InstallQtChineseTranslation();
  yz::UseChineseBrowserLanguage();
  yz::SetDefaultDialogs(&yz::MessageBoxDialogs());
  yz::SetDefaultHotkeys(yz::DesktopHotkeys());
  yz::SetDefaultUrlOpener(&yz::DesktopUrlOpener());
  yz::SetDefaultProcessLauncher(&yz::SystemProcessLauncher());
  yz::AllocateGlobals();
  yz::LoadSkinLibrary();
  yz::SetDefaultUserAgent();
  yz::RegisterAll();
  const auto systemLine = [](const QString& line) {
    yz::AppendLog(yz::CurrentSession(), yz::OneLogLineText("[系统]" + line.toStdString()));
  };
  // A download's end reaches the player also when its window is closed or
  // hidden by a login.
  yz::SetDownloadEndHook(systemLine);
  // The browser keeps the player's logins on the game's platforms from one
  // start to the next; a store it cannot keep is said once, in the log.
  yz::KeepBrowserStoreIn(QString::fromStdString(yz::RunPath("Browser")), systemLine);
  int code = 0;
  {
    yz::MainWindow window;
    window.show();
    yz::OnMainWindowCreated(window);
    // Start-up may already have ended the program (the update handed over
    // to a new program file, or the user chose to leave): no event loop then.
    if (!yz::IsQuitting()) code = QApplication::exec();
  }
  yz::ShutdownHttpWorkers();
  yz::ReleaseGlobals();
  return code;
}
