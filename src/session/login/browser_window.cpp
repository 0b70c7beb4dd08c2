#include "session/login/browser_window.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/post_unless_gone.h"
#include "session/connection/game_connection.h"
#include "session/globals.h"

namespace yz {
namespace {

QPointer<BrowserWindow> g_browserWindow;

// The address box opens an address only when the player asks: Return, the
// go button, or a pick from the open list. The arrow keys and the wheel,
// which would step through the list and open each entry at once, leave the
// typed text alone. It shows the address of the browser in front, except
// while the player is at its text: from their first key in it until they
// send it or go elsewhere.
class AddressBox final : public QComboBox {
 public:
  using QComboBox::QComboBox;

  void Show(const QString& address) {
    if (!playersText_) lineEdit()->setText(address);
  }
  void Sent() { playersText_ = false; }

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    playersText_ = false;
    QComboBox::focusOutEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    playersText_ = true;
    switch (event->key()) {
      case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) break;  // opens the list
        [[fallthrough]];
      case Qt::Key_Up:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        event->ignore();
        return;
      default:
        break;
    }
    QComboBox::keyPressEvent(event);
  }
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }

 private:
  bool playersText_ = false;
};

// The address box's text as browsers take an address typed or pasted: line
// breaks and tabs go, wherever they stand (an address broken over two lines
// was fetched with "%0A" in it).
class AddressText final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    for (qsizetype i = input.size(); i-- > 0;) {
      const QChar c = input.at(i);
      if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t')) continue;
      input.remove(i, 1);
      if (i < pos) --pos;
    }
    return Acceptable;
  }
};

constexpr int kStatusPanes = 4;
constexpr int kUrlBarHeight = 32;

}  // namespace

BrowserWindow* TheBrowserWindow() { return g_browserWindow; }

bool BrowserWindow::OwnAddress(const QUrl& address) {
  return !address.isEmpty() && address.toString() != QLatin1String("about:blank");
}

BrowserWindow::BrowserWindow(QWidget* parent) : QMainWindow(parent), settings_(LoadBrowserSettings()) {
  setObjectName(QStringLiteral("BrowserWindow"));
  setWindowTitle(QStringLiteral("游戏平台登陆"));
  setAttribute(Qt::WA_DeleteOnClose);
  setGeometry(50, 50, 900, 600);
  BuildToolbar();

  // The address row over the browsers, which take the rest of the window
  // down to the status bar: hiding the row gives its room to them. The two
  // browsers share one place, the one in front filling it.
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildAddressBar(central);
  column->addWidget(urlBar_);
  pages_ = new QStackedWidget(central);
  pages_->setObjectName(QStringLiteral("BrowserPages"));
  browser1_ = new BrowserControl(pages_);
  browser1_->setObjectName(QStringLiteral("Browser1"));
  browser2_ = new BrowserControl(pages_);
  browser2_->setObjectName(QStringLiteral("Browser2"));
  pages_->addWidget(browser1_);
  pages_->addWidget(browser2_);
  // Every page keeps the stack's full size, also the one behind, so a page
  // handed over is already laid out at the size it will be shown at.
  static_cast<QStackedLayout*>(pages_->layout())->setStackingMode(QStackedLayout::StackAll);
  column->addWidget(pages_, 1);

  browser1_->SetNewWindowRule(
      [this](const NewWindowRequest& request) { return HandOver(browser1_, browser2_, request); });
  browser2_->SetNewWindowRule(
      [this](const NewWindowRequest& request) { return HandOver(browser2_, browser1_, request); });
  for (BrowserControl* browser : {browser1_, browser2_}) {
    connect(browser, &BrowserControl::DocumentBegun, this, [this, browser] { OnBrowserShowsNewDocument(*browser); });
    connect(browser, &QWebEngineView::loadFinished, this, [this, browser] { OnHandedOverLoaded(*browser); });
    connect(browser, &BrowserControl::WindowCloseRequested, this,
            [this, browser] { OnWindowCloseRequested(*browser); });
    connect(browser, &QWebEngineView::urlChanged, this, [this, browser] {
      if (handedOver_.to == browser) handedOver_.addressCame = true;
      ShowAddressOfBrowserShown();
    });
  }
  for (BrowserControl* browser : {browser1_, browser2_}) {
    connect(browser, &BrowserControl::FrameReported, this, [this, browser](const BrowserControl::FrameReport& report) {
      if (report.gone) {
        OnFrameGone(*browser, report.frame);
      } else {
        OnFrameReported(*browser, report.frame, report.beganAt, report.reached);
      }
    });
  }
  connect(browser1_, &BrowserControl::DocumentReady, this, &BrowserWindow::OnBrowser1DocumentReady);
  connect(browser2_, &BrowserControl::DocumentReady, this, &BrowserWindow::OnBrowser2DocumentReady);
  connect(browser1_, &BrowserControl::DownloadComplete, this, &BrowserWindow::OnBrowser1DownloadComplete);
  connect(browser2_, &BrowserControl::DownloadComplete, this, &BrowserWindow::OnBrowser2DownloadComplete);
  connect(browser1_, &BrowserControl::NavigationStarted, this, [this] { HoldReconnectsWhileNavigating(*browser1_); });
  connect(browser2_, &BrowserControl::NavigationStarted, this, [this] { HoldReconnectsWhileNavigating(*browser2_); });
  connect(browser1_, &BrowserControl::PageStopped, this, [this] { OnPageStopped(*browser1_); });
  connect(browser2_, &BrowserControl::PageStopped, this, [this] { OnPageStopped(*browser2_); });
  for (NavigationHold& held : navigationHolds_) held.bound = new QTimer(this);
  connect(navigationHolds_[0].bound, &QTimer::timeout, this, [this] { OnNavigationHoldBound(*browser1_); });
  connect(navigationHolds_[1].bound, &QTimer::timeout, this, [this] { OnNavigationHoldBound(*browser2_); });
  for (ParameterWatch& watch : parameterWatches_) watch.timer = new QTimer(this);
  connect(browser1_, &BrowserControl::DocumentBegun, this, [this] { OnBrowserDocumentBegun(*browser1_); });
  connect(browser2_, &BrowserControl::DocumentBegun, this, [this] { OnBrowserDocumentBegun(*browser2_); });
  connect(browser1_, &BrowserControl::OpenerTold, this, [this] { OnWindowOpenerTold(*browser1_); });
  connect(browser2_, &BrowserControl::OpenerTold, this, [this] { OnWindowOpenerTold(*browser2_); });
  // A read left while a box or question of ours was up over the window runs
  // once they have returned, from the event loop: not inside the frame of
  // the box that has just returned, nor in its loop.
  questions_ = QuestionsOverWindow(this);
  connect(questions_.get(), &QuestionsOver::Returned, this,
          [this] { PostUnlessGone(this, [](BrowserWindow& window) { RunReadsLeftForQuestions(window); }); });
  connect(parameterWatches_[0].timer, &QTimer::timeout, this, [this] { OnParameterWatchTick(*browser1_); });
  connect(parameterWatches_[1].timer, &QTimer::timeout, this, [this] { OnParameterWatchTick(*browser2_); });

  BuildStatusBar();
  g_browserWindow = this;
  SetLoginPage({this, this});
  OnBrowserWindowCreated();
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::BuildToolbar() {
  struct ToolbarButton {
    const char* name;  // the action's objectName
    const char* toolTip;
    QStyle::StandardPixmap icon;
    Handler handler;
  };
  static constexpr ToolbarButton kToolbarButtons[] = {
      {"BackAction", "后退", QStyle::SP_ArrowBack, &BrowserWindow::OnBackAction},
      {"ForwardAction", "前进", QStyle::SP_ArrowForward, &BrowserWindow::OnForwardAction},
      {"RefreshAction", "刷新", QStyle::SP_BrowserReload, &BrowserWindow::OnRefreshAction},
      {"StopAction", "停止", QStyle::SP_BrowserStop, &BrowserWindow::OnStopAction},
      {"LoginToggleAction", "登陆游戏", QStyle::SP_DialogOpenButton, &BrowserWindow::OnLoginToggleAction},
  };
  toolbar_ = addToolBar(QStringLiteral("BrowserToolbar"));
  toolbar_->setObjectName(QStringLiteral("BrowserToolbar"));
  toolbar_->setMovable(false);
  for (const ToolbarButton& row : kToolbarButtons) {
    QAction* action = toolbar_->addAction(style()->standardIcon(row.icon), QString());
    action->setObjectName(QString::fromUtf8(row.name));
    action->setToolTip(QString::fromUtf8(row.toolTip));
    toolbarHandlers_.emplace_back(action, row.handler);
  }
  loginToggle_ = toolbar_->findChild<QAction*>(QStringLiteral("LoginToggleAction"));
  loginToggle_->setCheckable(true);
  loginToggle_->setChecked(true);
  connect(toolbar_, &QToolBar::actionTriggered, this, &BrowserWindow::OnBrowserToolbarButtonClicked);
}

void BrowserWindow::BuildAddressBar(QWidget* central) {
  urlBar_ = new QFrame(central);
  urlBar_->setObjectName(QStringLiteral("UrlBar"));
  urlBar_->setFixedHeight(kUrlBarHeight);
  auto* row = new QHBoxLayout(urlBar_);
  row->setContentsMargins(6, 4, 8, 4);
  row->addWidget(new QLabel(QStringLiteral("网址："), urlBar_));
  urlBox_ = new AddressBox(urlBar_);
  urlBox_->setObjectName(QStringLiteral("UrlBox"));
  urlBox_->setEditable(true);
  // The list holds the platform addresses only, and the edit text is the
  // address to open as the user typed it: no address entered joins the
  // list, and nothing completes a typed address to a longer one.
  urlBox_->setInsertPolicy(QComboBox::NoInsert);
  urlBox_->setCompleter(nullptr);
  urlBox_->setValidator(new AddressText(urlBox_));
  for (const std::string& address : settings_.platformAddresses) urlBox_->addItem(QString::fromStdString(address));
  // The box starts empty, with a hint that typing replaces.
  urlBox_->setCurrentIndex(-1);
  urlBox_->lineEdit()->setPlaceholderText(QStringLiteral("请输入登陆网址"));
  // The box would pick the list entry that equals the text whenever the
  // editing ends (Return, or the focus going elsewhere) and report it as
  // chosen: the page would load twice on Return, and once unasked on
  // leaving the box. Return opens the text here; only a choice from the
  // list goes through activated.
  disconnect(urlBox_->lineEdit(), &QLineEdit::editingFinished, urlBox_, nullptr);
  connect(urlBox_->lineEdit(), &QLineEdit::returnPressed, this, &BrowserWindow::OnGoButtonClicked);
  row->addWidget(urlBox_, 1);
  goButton_ = new QPushButton(QStringLiteral("=>"), urlBar_);
  goButton_->setObjectName(QStringLiteral("GoButton"));
  row->addWidget(goButton_);
  connect(goButton_, &QPushButton::clicked, this, &BrowserWindow::OnGoButtonClicked);
  connect(urlBox_, qOverload<int>(&QComboBox::activated), this, [this](int) { OnGoButtonClicked(); });
}

void BrowserWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("BrowserStatusBar"));
  for (int pane = 0; pane < kStatusPanes; ++pane) {
    auto* paneLabel = new QLabel(bar);
    paneLabel->setObjectName(QStringLiteral("BrowserStatusPane%1").arg(pane));
    paneLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(paneLabel, 1);
    statusPanes_.push_back(paneLabel);
  }
}

void BrowserWindow::OnBrowserWindowCreated() {
  G().firstLayoutPending = 1;
  ReopenPageLogin();
}

BrowserControl* BrowserWindow::CurrentBrowser() const {
  return pages_->currentWidget() == browser2_ ? browser2_ : browser1_;
}

void BrowserWindow::ShowAddressOfBrowserShown() {
  // The contents a new window's page takes tell their address only once it
  // changes (the engine began their first navigation before the page took
  // them): the address asked for stands in until then.
  const bool asked = handedOver_.to == CurrentBrowser() && !handedOver_.addressCame;
  const QUrl shown = asked ? handedOver_.asked : CurrentBrowser()->url();
  // An emptied browser leaves the box to its hint.
  static_cast<AddressBox*>(urlBox_)->Show(OwnAddress(shown) ? shown.toDisplayString() : QString());
}

void BrowserWindow::OnGoButtonClicked() {
  const QString address = urlBox_->currentText().trimmed();
  if (address.isEmpty()) return;
  static_cast<AddressBox*>(urlBox_)->Sent();
  CurrentBrowser()->Navigate(address.toStdString());
}

void BrowserWindow::OnBrowserToolbarButtonClicked(QAction* action) {
  for (const auto& [owner, handler] : toolbarHandlers_) {
    if (owner == action) (this->*handler)();
  }
}

void BrowserWindow::OnBackAction() { CurrentBrowser()->Back(); }
void BrowserWindow::OnForwardAction() { CurrentBrowser()->Forward(); }
void BrowserWindow::OnRefreshAction() { CurrentBrowser()->Refresh(); }
void BrowserWindow::OnStopAction() { CurrentBrowser()->Stop(); }

void BrowserWindow::OnLoginToggleAction() {
  const bool showUrlBar = urlBar_->isHidden();
  loginToggle_->setChecked(showUrlBar);
  urlBar_->setVisible(showUrlBar);
}

void BrowserWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  OnBrowserWindowSizeChanged();
}

void BrowserWindow::OnBrowserWindowSizeChanged() {
  // The layouts keep the browsers filling the window below the address bar,
  // or below the toolbar while the bar is hidden, and stretch the address
  // box up to the go button. Qt reads the bar as shown before the window
  // first appears, so the first layout needs nothing of its own.
  G().firstLayoutPending = 0;
}

void BrowserWindow::SetStatusPane(int pane, const std::string& text) {
  if (pane < 0 || pane >= kStatusPanes) return;
  QLabel* label = statusPanes_[static_cast<std::size_t>(pane)];
  label->setText(QString::fromStdString(text));
  // The bar cuts what does not fit (a long address): the tip holds it whole.
  label->setToolTip(label->text());
}

std::string BrowserWindow::StatusPane(int pane) const {
  if (pane < 0 || pane >= kStatusPanes) return {};
  return statusPanes_[static_cast<std::size_t>(pane)]->text().toStdString();
}

void BrowserWindow::BlankPages() {
  handedOver_ = {};
  openedWindow_ = {};
  earlierWindows_.clear();
  browser1_->Empty();
  browser2_->Empty();
}

void BrowserWindow::HideForLogin() { hide(); }

void BrowserWindow::closeEvent(QCloseEvent* event) {
  if (closeAsked_ || (!closeAnswered_ && RunningDownloads(this) > 0)) {
    event->ignore();
    // The question waits for the player: not inside the window's own
    // event, which a login's close of the window could then pull away.
    if (!closeAsked_) PostUnlessGone(this, &BrowserWindow::AskBeforeClosing);
    closeAsked_ = true;
    return;
  }
  closeAnswered_ = false;
  QMainWindow::closeEvent(event);
}

void BrowserWindow::AskBeforeClosing(BrowserWindow& window) {
  const QPointer<BrowserWindow> asking = &window;
  const int running = RunningDownloads(&window);
  std::optional<std::size_t> picked = 0;
  if (running > 0) {
    picked = CurrentDialogs().Choose(&window, "关闭窗口",
                                     "还有 " + std::to_string(running) +
                                         " 个下载正在进行。\n"
                                         "继续下载：关闭窗口，下载在主窗口的状态栏里继续，也可以在那里取消。\n"
                                         "取消下载：停止下载，不留下未下完的文件，然后关闭窗口。",
                                     DialogIcon::Question, {"继续下载", "取消下载", "不关闭"});
  }
  if (!asking) return;
  asking->closeAsked_ = false;
  if (!picked || *picked > 1) return;
  if (*picked == 1) CancelRunningDownloads(asking);
  asking->closeAnswered_ = true;
  asking->close();
}

void BrowserWindow::CloseAfterLogin() { deleteLater(); }

void ShowBrowserWindow(QWidget* owner) {
  if (BrowserWindow* existing = TheBrowserWindow()) {
    existing->OnBrowserWindowCreated();
    existing->show();
    existing->raise();
    return;
  }
  auto* window = new BrowserWindow(owner);
  window->setWindowFlag(Qt::Window, true);
  window->show();
}

}  // namespace yz
