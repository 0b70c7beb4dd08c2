// The program: the application, its services, the registries and the main
// window.

#include <QApplication>

#include "platform/browser_view.h"
#include "platform/hotkey_x11_view.h"
#include "platform/http_worker.h"
#include "platform/message_dialog.h"
#include "session/globals.h"
#include "session/http.h"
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
  yz::AllocateGlobals();
  yz::LoadSkinLibrary();
  yz::SetDefaultUserAgent();
  yz::RegisterAll();
  int code = 0;
  {
    yz::MainWindow window;
    window.show();
    yz::OnMainWindowCreated(window);
    code = QApplication::exec();
  }
  yz::ShutdownHttpWorkers();
  yz::ReleaseGlobals();
  return code;
}
