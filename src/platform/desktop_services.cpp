#include "platform/desktop_services.h"

#include <QDebug>
#include <QProcess>
#include <QStringList>

namespace yz {
namespace {

class UnopenedUrls final : public UrlOpener {
 public:
  bool Open(const std::string& url) override {
    qWarning().noquote() << "not opened:" << QString::fromStdString(url);
    return false;
  }
};

class UnstartedPrograms final : public ProcessLauncher {
 public:
  bool Launch(const std::string& program, const std::vector<std::string>&) override {
    qWarning().noquote() << "not started:" << QString::fromStdString(program);
    return false;
  }
};

class QtProcessLauncher final : public ProcessLauncher {
 public:
  bool Launch(const std::string& program, const std::vector<std::string>& arguments) override {
    QStringList args;
    for (const std::string& argument : arguments) args << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), args);
  }
};

UnopenedUrls g_unopened;
UnstartedPrograms g_unstarted;
UrlOpener* g_defaultOpener = &g_unopened;
UrlOpener* g_opener = nullptr;
ProcessLauncher* g_defaultLauncher = &g_unstarted;
ProcessLauncher* g_launcher = nullptr;

}  // namespace

UrlOpener& CurrentUrlOpener() { return g_opener ? *g_opener : *g_defaultOpener; }
void SetUrlOpener(UrlOpener* opener) { g_opener = opener; }
void SetDefaultUrlOpener(UrlOpener* opener) { g_defaultOpener = opener ? opener : &g_unopened; }
ProcessLauncher& CurrentProcessLauncher() { return g_launcher ? *g_launcher : *g_defaultLauncher; }
void SetProcessLauncher(ProcessLauncher* launcher) { g_launcher = launcher; }
void SetDefaultProcessLauncher(ProcessLauncher* launcher) { g_defaultLauncher = launcher ? launcher : &g_unstarted; }

ProcessLauncher& SystemProcessLauncher() {
  static QtProcessLauncher launcher;
  return launcher;
}

}  // namespace yz
