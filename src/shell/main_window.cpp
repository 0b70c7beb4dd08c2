#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "engine/boss_key_window.h"
#include "engine/settings_window/settings_window.h"
#include "features/inventory/bag/bag_warehouse_panel.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/pump.h"
#include "session/connection/game_connection.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/log_view.h"
#include "session/login/browser_window.h"
#include "session/main_surface.h"
#include "session/player/status_panel.h"
#include "session/registry.h"
#include "session/startup_data.h"
#include "shell/disclaimer_window.h"
#include "shell/startup.h"
#include "shell/updater_window.h"

namespace yz {
namespace {

QPointer<MainWindow> g_mainWindow;

struct TimerRow {
  const char* name;
  int Timing::*period;
  TimerHook hook;
};

constexpr TimerRow kTimers[] = {
    {"AutoPlayTimer", &Timing::autoPlayFirstMs, TimerHook::AutoPlay},
    {"ExecutionTimer", &Timing::executionMs, TimerHook::Execution},
    {"SecondTimer", &Timing::secondMs, TimerHook::Second},
    {"PulseTimer", &Timing::pulseMs, TimerHook::Pulse},
};

constexpr int kStatusPanes = 8;

}  // namespace

MainWindow* TheMainWindow() { return g_mainWindow; }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainWindow"));
  resize(840, 600);
  BuildToolbar();
  BuildLogArea();
  BuildStatusBar();
  BuildTimers();
  g_mainWindow = this;
  MainSurface& surface = TheMainSurface();
  surface.window = this;
  surface.statusBar = statusBar();
  surface.hotkeyLabel = hotkeyLabel_;
}

MainWindow::~MainWindow() { SetLogBox(nullptr); }

void MainWindow::BuildToolbar() {
  struct ToolbarButton {
    const char* name;  // the action's objectName
    const char* toolTip;
    QStyle::StandardPixmap icon;
    bool checkable;
    bool enabled;
    bool separatorBefore;
    Handler handler;
  };
  static constexpr ToolbarButton kToolbarButtons[] = {
      {"LoginAction", "登陆游戏", QStyle::SP_DialogOpenButton, false, true, false, &MainWindow::OnLoginAction},
      {"StartAutoPlayAction", "开始挂机", QStyle::SP_MediaPlay, true, true, false, &MainWindow::OnStartAutoPlayAction},
      {"StopAutoPlayAction", "停止挂机", QStyle::SP_MediaStop, true, false, false, &MainWindow::OnStopAutoPlayAction},
      {"SettingsAction", "挂机设置", QStyle::SP_FileDialogDetailedView, false, true, false,
       &MainWindow::OnSettingsAction},
      {"BossKeyAction", "老板键与关机设置", QStyle::SP_ComputerIcon, false, true, false, &MainWindow::OnBossKeyAction},
      {"AboutAction", "关于我们", QStyle::SP_MessageBoxInformation, false, true, true, &MainWindow::OnAboutAction},
  };
  toolbar_ = addToolBar(QStringLiteral("顶部工具条"));
  toolbar_->setObjectName(QStringLiteral("MainToolbar"));
  toolbar_->setMovable(false);
  for (const ToolbarButton& row : kToolbarButtons) {
    if (row.separatorBefore) toolbar_->addSeparator();
    QAction* action = toolbar_->addAction(style()->standardIcon(row.icon), QString());
    action->setObjectName(QString::fromUtf8(row.name));
    action->setToolTip(QString::fromUtf8(row.toolTip));
    action->setCheckable(row.checkable);
    action->setEnabled(row.enabled);
    toolbarHandlers_.emplace_back(action, row.handler);
  }
  startAction_ = toolbar_->findChild<QAction*>(QStringLiteral("StartAutoPlayAction"));
  stopAction_ = toolbar_->findChild<QAction*>(QStringLiteral("StopAutoPlayAction"));
  connect(toolbar_, &QToolBar::actionTriggered, this, &MainWindow::OnMainToolbarButtonClicked);
}

void MainWindow::BuildLogArea() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* topRow = new QHBoxLayout;
  topRow->addWidget(CreateStatusPanel(central), 0, Qt::AlignTop | Qt::AlignLeft);
  topRow->addWidget(new BagWarehousePanel(central), 0, Qt::AlignTop | Qt::AlignLeft);
  topRow->addStretch(1);
  layout->addLayout(topRow);
  logGroup_ = new QGroupBox(QStringLiteral("挂机日志"), central);
  logGroup_->setObjectName(QStringLiteral("LogGroupBox"));
  auto* groupLayout = new QVBoxLayout(logGroup_);
  clearButton_ = new QPushButton(QStringLiteral("清除日志"), logGroup_);
  clearButton_->setObjectName(QStringLiteral("ClearLogButton"));
  logBox_ = new QPlainTextEdit(logGroup_);
  logBox_->setObjectName(QStringLiteral("LogBox"));
  logBox_->setReadOnly(true);
  groupLayout->addWidget(clearButton_, 0, Qt::AlignLeft);
  groupLayout->addWidget(logBox_);
  hotkeyLabel_ = new QLabel(QStringLiteral("^-^"), central);
  hotkeyLabel_->setObjectName(QStringLiteral("HotkeyLabel"));
  hotkeyLabel_->hide();
  layout->addWidget(logGroup_);
  setCentralWidget(central);
  SetLogBox(logBox_);
  connect(clearButton_, &QPushButton::clicked, this, &MainWindow::OnClearLogButtonClicked);
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("MainStatusBar"));
  bar->setSizeGripEnabled(false);
  for (int pane = 0; pane < kStatusPanes; ++pane) {
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("MainStatusPane%1").arg(pane));
    label->setTextFormat(Qt::PlainText);
    if (pane == 6) label->setText(QStringLiteral("浏览器版本"));
    if (pane == 7) label->setText(QStringLiteral("1.0.1"));
    bar->addWidget(label, pane == 7 ? 1 : 0);
  }
}

void MainWindow::BuildTimers() {
  for (const TimerRow& row : kTimers) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromUtf8(row.name));
    timer->setInterval(CurrentTiming().*row.period);
    const TimerHook hook = row.hook;
    connect(timer, &QTimer::timeout, this, [hook] { RunTimerHook(hook); });
    timer->start();
  }
}

QAction* MainWindow::ToolbarAction(const QString& toolTip) const {
  for (QAction* action : toolbar_->actions()) {
    if (action->toolTip() == toolTip) return action;
  }
  return nullptr;
}

void MainWindow::UpdateAutoPlayButtons() {
  const bool running = G().autoPlayRunning != 0;
  startAction_->setChecked(running);
  startAction_->setEnabled(!running);
  stopAction_->setChecked(!running);
  stopAction_->setEnabled(running);
}

void MainWindow::OnMainToolbarButtonClicked(QAction* action) {
  for (const auto& [owner, handler] : toolbarHandlers_) {
    if (owner == action) (this->*handler)();
  }
}

void MainWindow::OnLoginAction() {
  // A session whose connection dropped and stays down may be replaced by
  // a new login from the game page.
  if (GameSessionOnline(G().session)) {
    CurrentDialogs().Message(this, "提示", "游戏已登陆", DialogIcon::Warning);
    return;
  }
  OpenBrowserWindow(this);
}

void MainWindow::OnStartAutoPlayAction() {
  if (!LoggedIn(DialogIcon::Information)) {
    UpdateAutoPlayButtons();
    return;
  }
  G().autoPlayRunning = 1;
  UpdateAutoPlayButtons();
  RunTimerHook(TimerHook::AutoPlay);
}

void MainWindow::OnStopAutoPlayAction() {
  G().autoPlayRunning = 0;
  UpdateAutoPlayButtons();
}

void MainWindow::OnSettingsAction() {
  if (LoggedIn(DialogIcon::Warning)) OpenSettingsWindow(this);
}

void MainWindow::OnBossKeyAction() {
  if (LoggedIn(DialogIcon::Warning)) OpenBossKeyWindow(this);
}

void MainWindow::OnAboutAction() { OpenAboutWindow(this); }

bool MainWindow::LoggedIn(DialogIcon icon) {
  if (G().session.player.playerId != 0) return true;
  CurrentDialogs().Message(this, "提示", "游戏未正常登陆", icon);
  return false;
}

void MainWindow::OnClearLogButtonClicked() { ClearLog(); }

bool MainWindow::OnMainWindowCanClose() {
  return CurrentDialogs().Confirm(this, "退出", "您要退出关闭软件么？", DialogIcon::Question);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closeConfirmed_ && !OnMainWindowCanClose()) {
    event->ignore();
    return;
  }
  closeConfirmed_ = true;
  event->accept();
  BeginQuit();
  QApplication::exit(0);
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
  if (IsQuitting()) return;
  ShowVersionStatus();
  MakeDirectories(RunPath("Setting"));
  ShowDisclaimerIfWanted(&window);
}

namespace {

WindowOpeners ProgramOpeners() {
  WindowOpeners openers;
  openers.browser = [](QWidget* owner) { ShowBrowserWindow(owner); };
  openers.settings = [](QWidget* owner) { ShowSettingsWindow(owner); };
  openers.bossKey = [](QWidget* owner) { ShowBossKeyWindow(owner); };
  openers.about = [](QWidget* owner) {
    const AppInfoRecord& app = G().appInfo;
    CurrentDialogs().Message(owner, "关于我们", app.title + "\n版本 " + app.softwareVersion, DialogIcon::Information);
  };
  return openers;
}

void Open(const std::function<void(QWidget*)>& opener, QWidget* owner) {
  if (opener) opener(owner);
}

}  // namespace

WindowOpeners& TheWindowOpeners() {
  static WindowOpeners openers = ProgramOpeners();
  return openers;
}

void ResetWindowOpeners() { TheWindowOpeners() = ProgramOpeners(); }

void OpenBrowserWindow(QWidget* owner) { Open(TheWindowOpeners().browser, owner); }
void OpenSettingsWindow(QWidget* owner) { Open(TheWindowOpeners().settings, owner); }
void OpenBossKeyWindow(QWidget* owner) { Open(TheWindowOpeners().bossKey, owner); }
void OpenAboutWindow(QWidget* owner) { Open(TheWindowOpeners().about, owner); }

}  // namespace yz
