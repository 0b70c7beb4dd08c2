#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string>

#include "engine/boss_key_window.h"
#include "engine/settings_window/settings_window.h"
#include "engine/settings_window/tool_window.h"
#include "features/inventory/bag/bag_warehouse_panel.h"
#include "platform/browser/browser_download_view.h"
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
#include "shell/skin/skin.h"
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

// The log area's fixed measures, in pixels: the group's left edge and height,
// and where the log box starts inside the group (below the title and the
// clear button). The box's height is the group's less 36.
constexpr int kLogGroupLeft = 10;
constexpr int kLogGroupHeight = 220;
constexpr int kLogBoxTop = 30;
constexpr int kHotkeyLabelTop = 40;

}  // namespace

MainWindow* TheMainWindow() { return g_mainWindow; }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainWindow"));
  BuildToolbar();
  BuildLogArea();
  BuildStatusBar();
  BuildTimers();
  // The log area keeps its height and follows the window's bottom, so the
  // window may not get so low that it covers the panels above it.
  const int panelsBottom = toolbar_->sizeHint().height() + centralWidget()->minimumSizeHint().height();
  setMinimumHeight(panelsBottom + kLogGroupHeight + 60);
  resize(840, std::max(600, minimumHeight()));
  OnMainWindowSizeChanged();
  g_mainWindow = this;
  MainSurface& surface = TheMainSurface();
  surface.window = this;
  surface.statusBar = statusBar();
  surface.hotkeyLabel = hotkeyLabel_;
  // The browser window may close, or hide for a login, while downloads of
  // it run: their lines and 取消 stand here meanwhile.
  ShowDownloadsAwayFromTheirWindowIn(this);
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
  layout->addStretch(1);
  setCentralWidget(central);

  // The log area and the hotkey label sit outside the layouts, on the window
  // itself: the resize rules place them in the window's coordinates, and a
  // layout would undo them. The group's height and the box's place in it are
  // fixed here; the button sits beside the group's title, clear of the box.
  logGroup_ = new QGroupBox(QStringLiteral("挂机日志"), this);
  logGroup_->setObjectName(QStringLiteral("LogGroupBox"));
  logGroup_->setGeometry(kLogGroupLeft, 0, width() - 20, kLogGroupHeight);
  clearButton_ = new QPushButton(QStringLiteral("清除日志"), logGroup_);
  clearButton_->setObjectName(QStringLiteral("ClearLogButton"));
  const QSize buttonSize = clearButton_->sizeHint();
  const int titleWidth = logGroup_->fontMetrics().horizontalAdvance(logGroup_->title());
  clearButton_->setGeometry(titleWidth + 24, 2, buttonSize.width(), std::min(buttonSize.height(), kLogBoxTop - 4));
  logBox_ = new QPlainTextEdit(logGroup_);
  logBox_->setObjectName(QStringLiteral("LogBox"));
  logBox_->setReadOnly(true);
  logBox_->move(2, kLogBoxTop);
  hotkeyLabel_ = new QLabel(QStringLiteral("^-^"), this);
  hotkeyLabel_->setObjectName(QStringLiteral("HotkeyLabel"));
  hotkeyLabel_->move(0, kHotkeyLabelTop);
  hotkeyLabel_->hide();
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
  if (!LoggedIn()) {
    // Both buttons look as before the click: the click checked the start
    // button, and the stop button keeps whatever it showed.
    startAction_->setChecked(false);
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
  if (LoggedIn()) OpenSettingsWindow(this);
}

void MainWindow::OnBossKeyAction() {
  if (LoggedIn()) OpenBossKeyWindow(this);
}

void MainWindow::OnAboutAction() { OpenAboutWindow(this); }

bool MainWindow::LoggedIn() {
  if (G().session.player.playerId != 0) return true;
  CurrentDialogs().Message(this, "提示", kNotLoggedInMessage, DialogIcon::Warning);
  return false;
}

void MainWindow::OnClearLogButtonClicked() { ClearLog(); }

bool MainWindow::OnMainWindowCanClose() {
  // OK ends the program at once: work that waits inside the question's loop
  // (a reply's handler, a timer's) would otherwise hold the answer back and
  // go on sending meanwhile.
  // Downloads that run end with the program: the question says so, and OK
  // ends them as their 取消 does, so no unfinished file stays.
  std::string question = "您要退出关闭软件么？";
  if (const int running = RunningDownloads(); running > 0)
    question += "\n\n还有 " + std::to_string(running) + " 个下载正在进行，退出将停止下载，不留下未下完的文件。";
  return CurrentDialogs().ConfirmAtOnce(this, "退出", question, DialogIcon::Question, [] {
    CancelRunningDownloads();
    BeginQuit();
  });
}

void MainWindow::OnMainWindowSizeChanged() {
  const int w = width();
  const int h = height();
  hotkeyLabel_->move(w - 50, hotkeyLabel_->y());
  logGroup_->setGeometry(logGroup_->x(), h - logGroup_->height() - 60, w - 20, logGroup_->height());
  logBox_->resize(logGroup_->width() - 4, logGroup_->height() - 36);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  OnMainWindowSizeChanged();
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
  ApplyEmbeddedSkin(EmbeddedSkinFile(), "", 0, 0, 0);
  InitAppInfo();
  LoadStartupData();
  // The program's own version from the start, not the design's placeholder;
  // the update window adds the newest once its check has read it.
  ShowVersionStatus();
  RunUpdaterWindow(&window);
  if (IsQuitting()) return;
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
    std::string text = "[" + app.title + "]是一款游戏浏览器";
    if (!app.officialSiteUrl.empty()) text += "\n\n官网:" + app.officialSiteUrl;
    CurrentDialogs().Message(owner, "关于我们", text, DialogIcon::Information);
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
