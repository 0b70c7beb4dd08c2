#include "session/login/browser_window.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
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
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/browser_download_view.h"
#include "platform/browser_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/post_unless_gone.h"
#include "platform/pump.h"
#include "session/connection/game_connection.h"
#include "session/globals.h"

namespace yz {
namespace {

QPointer<BrowserWindow> g_browserWindow;

// The address box opens an address only when the player asks: Return, the
// go button, or a pick from the open list. The arrow keys and the wheel,
// which would step through the list and open each entry at once, leave the
// typed text alone.
class AddressBox final : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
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

  browser1_->SetNewWindowTarget([this] {
    HandOver(browser1_, browser2_);
    return browser2_;
  });
  browser2_->SetNewWindowTarget([this] {
    HandOver(browser2_, browser1_);
    return browser1_;
  });
  connect(browser1_, &QWebEngineView::loadFinished, this, [this] { OnHandedOverLoaded(browser1_); });
  connect(browser2_, &QWebEngineView::loadFinished, this, [this] { OnHandedOverLoaded(browser2_); });
  connect(browser1_, &BrowserControl::NavigateComplete, this, &BrowserWindow::OnBrowser1NavigateComplete);
  connect(browser2_, &BrowserControl::NavigateComplete, this, &BrowserWindow::OnBrowser2NavigateComplete);
  connect(browser1_, &BrowserControl::DocumentReady, this, &BrowserWindow::OnBrowser1DocumentReady);
  connect(browser2_, &BrowserControl::DocumentReady, this, &BrowserWindow::OnBrowser2DocumentReady);
  connect(browser1_, &BrowserControl::DownloadComplete, this, &BrowserWindow::OnBrowser1DownloadComplete);
  connect(browser2_, &BrowserControl::DownloadComplete, this, &BrowserWindow::OnBrowser2DownloadComplete);
  connect(browser1_, &BrowserControl::NavigationStarted, this, [this] { HoldReconnectsWhileNavigating(*browser1_); });
  connect(browser2_, &BrowserControl::NavigationStarted, this, [this] { HoldReconnectsWhileNavigating(*browser2_); });
  connect(browser1_, &BrowserControl::PageStopped, this, [this] { OnPageStopped(*browser1_); });
  connect(browser2_, &BrowserControl::PageStopped, this, [this] { OnPageStopped(*browser2_); });
  for (NavigationHold& held : navigationHolds_) {
    held.bound = new QTimer(this);
    held.bound->setSingleShot(true);
  }
  connect(navigationHolds_[0].bound, &QTimer::timeout, this, [this] { OnNavigationHoldBound(*browser1_); });
  connect(navigationHolds_[1].bound, &QTimer::timeout, this, [this] { OnNavigationHoldBound(*browser2_); });
  for (ParameterWatch& watch : parameterWatches_) watch.timer = new QTimer(this);
  connect(browser1_, &BrowserControl::DocumentBegun, this, [this] { OnBrowserDocumentBegun(*browser1_); });
  connect(browser2_, &BrowserControl::DocumentBegun, this, [this] { OnBrowserDocumentBegun(*browser2_); });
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

void BrowserWindow::HandOver(BrowserControl* from, BrowserControl* to) {
  handedOver_ = {from, to, from->url()};
  pages_->setCurrentWidget(to);
  from->hide();
  from->Empty();
}

void BrowserWindow::OnHandedOverLoaded(BrowserControl* to) {
  if (handedOver_.to != to) return;
  const HandedOver handed = std::exchange(handedOver_, {});
  // A file link that opens a new window leaves that window without a page:
  // the player stays on the page they clicked it in. The new window's page
  // stays as it is, for the download that comes of it.
  if (!to->url().isEmpty()) return;
  pages_->setCurrentWidget(handed.from);
  handed.from->show();
  to->hide();
  handed.from->Replace(handed.left.toString().toStdString());
}

void BrowserWindow::OnGoButtonClicked() {
  const QString address = urlBox_->currentText().trimmed();
  if (address.isEmpty()) return;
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

namespace {

void ApplyGameServerRule(BrowserControl& browser, const QString& url, const BrowserSettings& settings,
                         bool framePrefixed) {
  if (const auto page = GameServerPageToLoad(url.toStdString(), browser.CurrentUrl(), settings.gameHostMarker,
                                             settings.gameUrlPrefix, framePrefixed)) {
    // The program's step, not the player's: the portal is left without its
    // question whether it may be left.
    browser.Replace(*page);
  }
}

}  // namespace

void BrowserWindow::OnBrowser1NavigateComplete(const QString& url) {
  ApplyGameServerRule(*browser1_, url, settings_, true);
}

void BrowserWindow::OnBrowser2NavigateComplete(const QString& url) {
  ApplyGameServerRule(*browser2_, url, settings_, false);
}

// The page is read once its main document is there, so that a game page
// whose pictures or frames never come logs in all the same, and again when
// its load ends, for what its scripts wrote by then. The first read that
// finds the game's parameters starts the one login (pageLoginDone).
void BrowserWindow::OnBrowser1DocumentReady() { PostLoginPageRead(browser1_, false); }
void BrowserWindow::OnBrowser2DocumentReady() { PostLoginPageRead(browser2_, false); }
void BrowserWindow::OnBrowser1DownloadComplete() { PostLoginPageRead(browser1_, true); }
void BrowserWindow::OnBrowser2DownloadComplete() { PostLoginPageRead(browser2_, true); }

void BrowserWindow::OnBrowserDocumentBegun(const BrowserControl& browser) {
  // A game page is read from its document's beginning: its parameters may
  // come long before its document is ready (a script at its end whose
  // server never answers holds the rest back).
  if (G().pageLoginDone == 0 &&
      IsGamePageAddress(browser.CurrentUrl(), settings_.gameHostMarker, settings_.gameUrlPrefix)) {
    WatchForParameters(browser, true);
  }
}

void BrowserWindow::PostLoginPageRead(BrowserControl* browser, bool atLoadEnd) {
  // Reading the page waits, and so does the login it may start; the login
  // that ends up owning the session closes this window, maybe while an
  // older one still waits. So neither runs inside the page's own load
  // signal, which would return into a page that is gone: both run from the
  // event loop. The browser lives as long as the window.
  const uint64_t navigation = browser->Navigations();
  PostUnlessGone(this, [browser, navigation, atLoadEnd](BrowserWindow& window) {
    RunPageReads(&window, browser, navigation, atLoadEnd);
  });
}

BrowserWindow::NavigationHold& BrowserWindow::HoldOf(const BrowserControl& browser) {
  return navigationHolds_[&browser == browser2_ ? 1 : 0];
}

void BrowserWindow::HoldReconnectsWhileNavigating(const BrowserControl& browser) {
  // No page is read while a login from this window runs or after it ran
  // (until the window is opened again), and the pages that login empties
  // load after it has put its own session in place: that session handles
  // its drops as any login does.
  if (G().pageLoginDone == 1) return;
  NavigationHold& held = HoldOf(browser);
  // A hold that lives goes on for the new page, without letting a
  // reconnect through in between, and within its first bound.
  if (held.hold || held.ranOut) return;
  held.hold = std::make_unique<ReconnectHold>();
  held.bound->start(std::max(CurrentTiming().pageReadMs, 0));
}

void BrowserWindow::OnPageStopped(const BrowserControl& browser) {
  // The page's process ended: no login comes from it any more. Its read
  // ends with the navigation the control counted for it.
  EndNavigationHold(browser);
  StopWatchingForParameters(browser);
  // A read left for a box of the page would wait for a page that is gone.
  readsAfterQuestions_[&browser == browser2_ ? 1 : 0] = {};
}

void BrowserWindow::EndNavigationHold(const BrowserControl& browser, uint64_t navigation) {
  // A browser that went elsewhere meanwhile keeps the hold for that page.
  if (browser.Navigations() == navigation) EndNavigationHold(browser);
}

void BrowserWindow::EndNavigationHold(const BrowserControl& browser) {
  NavigationHold& held = HoldOf(browser);
  held.bound->stop();
  held.hold.reset();
  held.ranOut = false;
}

void BrowserWindow::OnNavigationHoldBound(const BrowserControl& browser) {
  NavigationHold& held = HoldOf(browser);
  held.hold.reset();
  held.ranOut = true;
}

void BrowserWindow::SetStatusPane(int pane, const std::string& text) {
  if (pane >= 0 && pane < kStatusPanes)
    statusPanes_[static_cast<std::size_t>(pane)]->setText(QString::fromStdString(text));
}

std::string BrowserWindow::StatusPane(int pane) const {
  if (pane < 0 || pane >= kStatusPanes) return {};
  return statusPanes_[static_cast<std::size_t>(pane)]->text().toStdString();
}

void BrowserWindow::BlankPages() {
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

namespace {

// Page reads begun so far. A read that a newer one overtook ends: the user
// has moved on to another page.
uint64_t g_pageReads = 0;

// The read that waits for its page now, by the depth of the rounds of
// events its wait runs (0: none waits). A read asked from right inside that
// wait ends it and is left for the waiting read's frame, which runs it once
// its own wait has returned, so reads never pile up one inside another
// whatever a page makes us read: a browser's newer read takes the place of
// one of it still left. One asked from deeper (a login's wait inside the
// read's) runs at once.
int g_readWaitDepth = 0;
struct PageReadRequest {
  QPointer<BrowserWindow> window;
  BrowserControl* browser;  // lives as long as its window
  uint64_t navigation;      // the browser's navigations when the read was asked
  bool atLoadEnd;           // the read at the load's end
};
std::deque<PageReadRequest> g_nextReads;

// How often a game page without its parameters is read again.
constexpr int kRereadMs = 500;

// Runs a wait of a page read.
template <typename Wait>
auto WaitAsPageRead(Wait wait) {
  const int below = std::exchange(g_readWaitDepth, PumpDepth() + 1);
  auto result = wait();
  g_readWaitDepth = below;
  return result;
}

}  // namespace

void BrowserWindow::RunPageReads(BrowserWindow* window, BrowserControl* browser, uint64_t navigation, bool atLoadEnd) {
  const PageReadRequest asked{window, browser, navigation, atLoadEnd};
  // A read inside the loop of a box of ours would hold the box until the
  // read's wait ends: it runs once the box has returned.
  const auto leaveForQuestions = [](const PageReadRequest& read) {
    if (!read.window || !read.window->questions_->Up()) return false;
    read.window->readsAfterQuestions_[read.browser == read.window->browser2_ ? 1 : 0] = {true, read.navigation,
                                                                                         read.atLoadEnd};
    return true;
  };
  if (leaveForQuestions(asked)) return;
  const auto leftFor = [](const BrowserWindow* owner, const BrowserControl* control) {
    return std::find_if(g_nextReads.begin(), g_nextReads.end(),
                        [&](const PageReadRequest& left) { return left.window == owner && left.browser == control; });
  };
  if (g_readWaitDepth != 0 && PumpDepth() == g_readWaitDepth) {
    const auto same = leftFor(window, browser);
    if (same != g_nextReads.end()) {
      *same = asked;
    } else {
      g_nextReads.push_back(asked);
    }
    ++g_pageReads;
    return;
  }
  for (std::optional<PageReadRequest> next = asked; next;) {
    const PageReadRequest read = *next;
    next.reset();
    if (read.window && !leaveForQuestions(read)) {
      const int which = read.browser == read.window->browser2_ ? 1 : 0;
      ++read.window->readsWaiting_[which];
      const PageReadEnd end = ReadLoginPage(*read.window, *read.browser);
      if (read.window) --read.window->readsWaiting_[which];
      // A read that a newer one of its browser replaced leaves the hold to
      // that one, which may start the login the hold is for.
      if (read.window && (end != PageReadEnd::Ended || leftFor(read.window, read.browser) == g_nextReads.end())) {
        read.window->EndNavigationHold(*read.browser, read.navigation);
        if (end == PageReadEnd::WithoutParameters) {
          read.window->WatchForParameters(*read.browser, read.atLoadEnd);
        } else if (end == PageReadEnd::Read) {
          read.window->StopWatchingForParameters(*read.browser);
        }
      }
    }
    if (!g_nextReads.empty()) {
      next = g_nextReads.front();
      g_nextReads.pop_front();
    }
  }
}

BrowserWindow::ParameterWatch& BrowserWindow::WatchOf(const BrowserControl& browser) {
  return parameterWatches_[&browser == browser2_ ? 1 : 0];
}

void BrowserWindow::RunReadsLeftForQuestions(BrowserWindow& window) {
  // Another came up before this ran: its return runs them.
  if (window.questions_->Up()) return;
  const QPointer<BrowserWindow> open = &window;
  for (const int i : {0, 1}) {
    if (!open) return;
    const LeftRead left = std::exchange(open->readsAfterQuestions_[i], LeftRead{});
    if (left.due) RunPageReads(open, i == 0 ? open->browser1_ : open->browser2_, left.navigation, left.atLoadEnd);
  }
}

void BrowserWindow::WatchForParameters(const BrowserControl& browser, bool fromNow) {
  ParameterWatch& watch = WatchOf(browser);
  const int64_t now = CurrentClock().MonotonicMs();
  if (watch.document != browser.Documents()) {
    watch = {watch.timer, browser.Documents(), now + CurrentTiming().pageReadMs, questions_->Ms(), false};
  } else if (fromNow) {
    // The page's load ended: its scripts get their time from there.
    watch.until = now + CurrentTiming().pageReadMs;
    watch.questionsAt = questions_->Ms();
  }
  if (!watch.timer->isActive()) watch.timer->start(kRereadMs);
}

void BrowserWindow::StopWatchingForParameters(const BrowserControl& browser) { WatchOf(browser).timer->stop(); }

void BrowserWindow::OnParameterWatchTick(BrowserControl& browser) {
  ParameterWatch& watch = WatchOf(browser);
  if (browser.Documents() != watch.document || G().pageLoginDone == 1) {
    watch.timer->stop();
    return;
  }
  // A read of the page waits for it: a busy page is named by that read, and
  // a newer read would end it.
  if (readsWaiting_[&browser == browser2_ ? 1 : 0] > 0) return;
  // The player's time over our boxes and questions is not the page's.
  if (CurrentClock().MonotonicMs() >= watch.until + (questions_->Ms() - watch.questionsAt)) {
    watch.timer->stop();
    // A page being left is not named: the player has gone on.
    if (!browser.DocumentPending() && !std::exchange(watch.noted, true)) {
      NoteGamePageWithoutParameters(browser.CurrentUrl());
    }
    return;
  }
  // The page shown is being left: it is read again only if it stays.
  if (browser.DocumentPending()) return;
  RunPageReads(this, &browser, browser.Navigations(), false);
}

namespace {

// A read's end: the window closed, the browser went to another address, a
// newer page read was asked or the user quits: its page is no longer what
// the user wants to play. Asking it is the read's one question about the
// quit.
StepEnded PageReadEnded(BrowserWindow& window, BrowserControl& browser) {
  const uint64_t read = ++g_pageReads;
  const uint64_t navigation = browser.Navigations();
  const QPointer<BrowserWindow> open = &window;
  // The browser lives as long as its window.
  return [open, read, &browser, navigation] {
    return !open || browser.Navigations() != navigation || read != g_pageReads || IsQuitting();
  };
}

}  // namespace

PageReadEnd ReadLoginPage(BrowserWindow& window, BrowserControl& browser) {
  if (G().pageLoginDone == 1) return PageReadEnd::Read;
  // Only the game's own servers may hand us a server address to connect to.
  // Copies: reading the page waits, and the window may be gone after.
  const std::string address = browser.CurrentUrl();
  const std::string marker = window.settings().gameHostMarker;
  const bool gameHost = IsGameHostAddress(address, marker);
  // A page of the game address prefix is the game's page: it alone is
  // watched for late parameters and named when it gives none or does not
  // answer. Another page of the game's host (the platform's, with the
  // game's label in its host) still logs in when it carries them.
  const bool gamePage = IsGamePageAddress(address, window.settings().gameHostMarker, window.settings().gameUrlPrefix);
  // Any other page is read only to tell the user once that it looks like a
  // game page the marker setting leaves out.
  if (!gameHost && (!IsWebAddress(address) || RefusedGamePageNoted(address))) return PageReadEnd::Read;
  // A page whose scripts keep it busy answers only when they let it, so the
  // read waits as long as a user waits for a page to come up; the window
  // holds the session's reconnects back meanwhile, so the login the page
  // may start comes first.
  const StepEnded ended = PageReadEnded(window, browser);
  const std::optional<std::string> body =
      WaitAsPageRead([&] { return browser.ReadBodyHtml(CurrentTiming().pageReadMs, ended); });
  if (ended()) return PageReadEnd::Ended;
  if (!gameHost) {
    if (body) NoteRefusedGamePage(address, marker, *body);
    return PageReadEnd::Read;
  }
  if (!body) {
    if (gamePage) NoteUnansweredGamePage(address);
    return PageReadEnd::Read;
  }
  if (body->find("&ip=") == std::string::npos) return gamePage ? PageReadEnd::WithoutParameters : PageReadEnd::Read;
  ReadLoginPageText(*body);
  return PageReadEnd::Read;
}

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
