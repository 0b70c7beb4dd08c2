#include "session/login/browser_window.h"

#include <QAction>
#include <QComboBox>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "platform/ascii.h"
#include "platform/browser_control.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "session/connection/game_connection.h"
#include "session/globals.h"
#include "session/login/page_parser.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

QPointer<BrowserWindow> g_browserWindow;
LoginRunner g_loginRunner;

constexpr const char* kBrowserSection = "浏览器";

struct ToolbarButton {
  const char* toolTip;
  QStyle::StandardPixmap icon;
};

constexpr ToolbarButton kToolbarButtons[] = {
    {"后退", QStyle::SP_ArrowBack},         {"前进", QStyle::SP_ArrowForward},
    {"刷新", QStyle::SP_BrowserReload},     {"停止", QStyle::SP_BrowserStop},
    {"登陆游戏", QStyle::SP_DialogOpenButton},
};

constexpr int kStatusPanes = 4;
constexpr int kUrlBarHeight = 32;

}  // namespace

BrowserSettings LoadBrowserSettings() {
  const IniFile ini = IniFile::Load(RunPath("Setting/WebSet.ini"));
  BrowserSettings settings;
  settings.gameHostMarker = ini.Read(kBrowserSection, "游戏域名标记", ".game.");
  settings.gameUrlPrefix = ini.Read(kBrowserSection, "游戏网址前缀", "http://s");
  for (int i = 1; i <= 6; ++i) {
    const std::string fallback = "http://portal" + std::to_string(i) + ".example.com/";
    settings.platformAddresses.push_back(ini.Read(kBrowserSection, "平台网址" + std::to_string(i), fallback));
  }
  return settings;
}

BrowserWindow* TheBrowserWindow() { return g_browserWindow; }

void SetLoginRunner(LoginRunner runner) { g_loginRunner = std::move(runner); }

BrowserWindow::BrowserWindow(QWidget* parent) : QMainWindow(parent), settings_(LoadBrowserSettings()) {
  setObjectName(QStringLiteral("BrowserWindow"));
  setWindowTitle(QStringLiteral("游戏平台登陆"));
  setAttribute(Qt::WA_DeleteOnClose);
  setGeometry(50, 50, 900, 600);

  toolbar_ = addToolBar(QStringLiteral("BrowserToolbar"));
  toolbar_->setObjectName(QStringLiteral("BrowserToolbar"));
  toolbar_->setMovable(false);
  for (const ToolbarButton& row : kToolbarButtons) {
    QAction* action = toolbar_->addAction(style()->standardIcon(row.icon), QString());
    action->setToolTip(QString::fromUtf8(row.toolTip));
  }
  QAction* loginToggle = toolbar_->actions().last();
  loginToggle->setCheckable(true);
  loginToggle->setChecked(true);
  connect(toolbar_, &QToolBar::actionTriggered, this, &BrowserWindow::OnBrowserToolbarButtonClicked);

  // The address bar over the browsers, which take the rest of the window
  // down to the status bar: hiding the bar gives its room to them.
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  urlBar_ = new QFrame(central);
  urlBar_->setObjectName(QStringLiteral("UrlBar"));
  urlBar_->setFixedHeight(kUrlBarHeight);
  auto* row = new QHBoxLayout(urlBar_);
  row->setContentsMargins(6, 4, 8, 4);
  row->addWidget(new QLabel(QStringLiteral("网址："), urlBar_));
  urlBox_ = new QComboBox(urlBar_);
  urlBox_->setObjectName(QStringLiteral("UrlBox"));
  urlBox_->setEditable(true);
  for (const std::string& address : settings_.platformAddresses) urlBox_->addItem(QString::fromStdString(address));
  urlBox_->setEditText(QStringLiteral("请输入登陆网址"));
  row->addWidget(urlBox_, 1);
  goButton_ = new QPushButton(QStringLiteral("=>"), urlBar_);
  goButton_->setObjectName(QStringLiteral("GoButton"));
  row->addWidget(goButton_);
  column->addWidget(urlBar_);
  connect(goButton_, &QPushButton::clicked, this, &BrowserWindow::OnGoButtonClicked);
  connect(urlBox_, qOverload<int>(&QComboBox::activated), this, [this](int) { OnGoButtonClicked(); });

  // Both browsers share one place; the one hidden by a hand-over gives it up.
  auto* pages = new QGridLayout;
  pages->setContentsMargins(0, 0, 0, 0);
  browser2_ = new BrowserControl(central);
  browser2_->setObjectName(QStringLiteral("Browser2"));
  browser1_ = new BrowserControl(central);
  browser1_->setObjectName(QStringLiteral("Browser1"));
  pages->addWidget(browser2_, 0, 0);
  pages->addWidget(browser1_, 0, 0);
  column->addLayout(pages, 1);
  browser1_->SetNewWindowTarget([this] {
    HandOver(browser1_, browser2_);
    return browser2_;
  });
  browser2_->SetNewWindowTarget([this] {
    HandOver(browser2_, browser1_);
    return browser1_;
  });
  connect(browser1_, &BrowserControl::NavigateComplete, this, &BrowserWindow::OnBrowser1NavigateComplete);
  connect(browser2_, &BrowserControl::NavigateComplete, this, &BrowserWindow::OnBrowser2NavigateComplete);
  connect(browser1_, &BrowserControl::DownloadComplete, this, &BrowserWindow::OnBrowser1DownloadComplete);
  connect(browser2_, &BrowserControl::DownloadComplete, this, &BrowserWindow::OnBrowser2DownloadComplete);

  statusBar_ = statusBar();
  statusBar_->setObjectName(QStringLiteral("BrowserStatusBar"));
  for (int pane = 0; pane < kStatusPanes; ++pane) {
    auto* paneLabel = new QLabel(statusBar_);
    paneLabel->setObjectName(QStringLiteral("BrowserStatusPane%1").arg(pane));
    paneLabel->setTextFormat(Qt::PlainText);
    statusBar_->addWidget(paneLabel, 1);
  }
  g_browserWindow = this;
  OnBrowserWindowCreated();
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::OnBrowserWindowCreated() {
  G().firstLayoutPending = 1;
  // A session whose connection dropped for good may be replaced from here.
  G().pageLoginDone = G().session.player.playerId > 0 && GameSessionOnline(G().session) ? 1 : 0;
}

BrowserControl* BrowserWindow::CurrentBrowser() const { return browser1_->isHidden() ? browser2_ : browser1_; }

void BrowserWindow::HandOver(BrowserControl* from, BrowserControl* to) {
  from->hide();
  to->show();
  to->raise();
  from->Navigate("about:blank");
}

void BrowserWindow::OnGoButtonClicked() { CurrentBrowser()->Navigate(urlBox_->currentText().toStdString()); }

void BrowserWindow::OnBrowserToolbarButtonClicked(QAction* action) {
  const QString tip = action->toolTip();
  BrowserControl* browser = CurrentBrowser();
  if (tip == QStringLiteral("后退")) {
    browser->Back();
  } else if (tip == QStringLiteral("前进")) {
    browser->Forward();
  } else if (tip == QStringLiteral("停止")) {
    browser->Stop();
  } else if (tip == QStringLiteral("刷新")) {
    browser->Refresh();
  } else if (tip == QStringLiteral("登陆游戏")) {
    const bool showUrlBar = urlBar_->isHidden();
    action->setChecked(showUrlBar);
    urlBar_->setVisible(showUrlBar);
  }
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

void ApplyGameServerRule(BrowserControl& browser, const QString& url, const std::string& marker,
                         const std::string* prefix) {
  const std::string address = url.toStdString();
  if (!IsGameHostAddress(address, marker)) return;
  // The game page is already the document: its own event changes nothing.
  if (address == browser.CurrentUrl()) return;
  if (prefix && address.compare(0, prefix->size(), *prefix) != 0) return;
  browser.Navigate(address);
}

}  // namespace

void BrowserWindow::OnBrowser1NavigateComplete(const QString& url) {
  ApplyGameServerRule(*browser1_, url, settings_.gameHostMarker, &settings_.gameUrlPrefix);
}

void BrowserWindow::OnBrowser2NavigateComplete(const QString& url) {
  ApplyGameServerRule(*browser2_, url, settings_.gameHostMarker, nullptr);
}

void BrowserWindow::OnBrowser1DownloadComplete() { ReadLoginPage(*this, *browser1_); }
void BrowserWindow::OnBrowser2DownloadComplete() { ReadLoginPage(*this, *browser2_); }

void BrowserWindow::SetStatusPane(int pane, const std::string& text) {
  if (auto* label = statusBar_->findChild<QLabel*>(QStringLiteral("BrowserStatusPane%1").arg(pane))) {
    label->setText(QString::fromStdString(text));
  }
}

std::string BrowserWindow::StatusPane(int pane) const {
  auto* label = statusBar_->findChild<QLabel*>(QStringLiteral("BrowserStatusPane%1").arg(pane));
  return label ? label->text().toStdString() : std::string();
}

namespace {

// The host of an http or https address: what follows "//" up to the first
// "/", "?", "#" or backslash, without the user part (up to its last "@") and
// the port. Empty for any other address.
std::string_view WebAddressHost(std::string_view address) {
  std::size_t schemeEnd = 0;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (address.size() >= scheme.size() && EqualsIgnoreAsciiCase(address.substr(0, scheme.size()), scheme)) {
      schemeEnd = scheme.size();
    }
  }
  if (schemeEnd == 0) return {};
  std::string_view authority = address.substr(schemeEnd);
  // Browsers end the host at a backslash too.
  authority = authority.substr(0, authority.find_first_of("/\\?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  const std::size_t colon = authority.rfind(':');
  const std::size_t bracket = authority.rfind(']');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    authority = authority.substr(0, colon);
  }
  return authority;
}

}  // namespace

bool IsGameHostAddress(std::string_view address, std::string_view marker) {
  // No configured marker names no game server.
  if (marker.empty()) return false;
  return FindText(WebAddressHost(address), marker, 1, true) != 0;
}

void ReadLoginPage(BrowserWindow& window, BrowserControl& browser) {
  if (G().pageLoginDone == 1) return;
  // Only the game's own servers may hand us a server address to connect to.
  if (!IsGameHostAddress(browser.CurrentUrl(), window.settings().gameHostMarker)) return;
  ReadLoginPageText(browser.ReadBodyHtml());
}

void ReadLoginPageText(std::string_view html) {
  // Reading the page let events run: another page may have started the
  // login meanwhile.
  if (G().pageLoginDone == 1) return;
  if (html.find("&ip=") == std::string_view::npos) return;
  SessionContext parsed;
  if (ParseLoginParameters(parsed, html, true) && g_loginRunner) g_loginRunner(parsed);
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
