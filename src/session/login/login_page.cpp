#include "session/login/login_page.h"

#include <optional>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "session/connection/game_connection.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/login/page_parser.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

LoginRunner g_loginRunner;
LoginPageHandle g_loginPage;

constexpr const char* kBrowserSection = "浏览器";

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

namespace {

// The host of an http or https address: what follows "//" up to the first
// "/", "?", "#" or backslash, without the user part (up to its last "@") and
// the port. Empty for any other address.
std::size_t WebSchemeLength(std::string_view address) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (address.size() >= scheme.size() && EqualsIgnoreAsciiCase(address.substr(0, scheme.size()), scheme)) {
      return scheme.size();
    }
  }
  return 0;
}

std::string_view WebAddressHost(std::string_view address) {
  const std::size_t schemeEnd = WebSchemeLength(address);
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

bool IsWebAddress(std::string_view address) { return WebSchemeLength(address) != 0; }

bool IsGameHostAddress(std::string_view address, std::string_view marker) {
  // No configured marker names no game server.
  if (marker.empty()) return false;
  return FindText(WebAddressHost(address), marker, 1, true) != 0;
}

bool IsGamePageAddress(std::string_view address, std::string_view marker, std::string_view prefix) {
  return IsGameHostAddress(address, marker) && address.starts_with(prefix);
}

bool ShowsTheGameClient(std::string_view html) { return html.find("&ip=") != std::string_view::npos; }

bool ReadLoginPageText(std::string_view html, bool arrived) {
  // Reading the page let events run: another page may have started the
  // login meanwhile. The browser window's read has asked about the quit
  // already; this is the gate of every login from a page's text, whoever
  // read it, and a login begins by writing to both windows.
  if (G().pageLoginDone == 1 || IsQuitting()) return true;
  // Half a set (a page still arriving, or writing the rest later) starts
  // nothing: a login without the player's name or key is refused, and the
  // rest, when it came, would log nobody in.
  const std::optional<std::string_view> set = FindWholeLoginParameters(html, arrived);
  if (!set) return false;
  SessionContext parsed;
  if (ParseLoginParameters(parsed, *set, true) && g_loginRunner) g_loginRunner(parsed);
  return true;
}

void ReopenPageLogin() {
  G().pageLoginDone = G().session.player.playerId > 0 && GameSessionOnline(G().session) ? 1 : 0;
}

bool RefusedGamePageNoted(std::string_view address) { return G().refusedGamePages.count(std::string(address)) != 0; }

void NoteRefusedGamePage(std::string_view address, std::string_view marker, std::string_view html, bool arrived) {
  if (!FindWholeLoginParameters(html, arrived)) return;
  if (!G().refusedGamePages.insert(std::string(address)).second) return;
  AppendLog(G().session, "[系统]游戏页面不在设置的游戏域名上，未登录：" + std::string(address) +
                             "（请检查 Setting/WebSet.ini 中 [浏览器] 的 游戏域名标记，现为“" + std::string(marker) +
                             "”）");
}

void NoteUnansweredGamePage(std::string_view address) {
  if (G().pageLoginDone == 1) return;
  AppendLog(G().session, UnansweredGamePageLine(address));
}

std::string UnansweredGamePageLine(std::string_view address) {
  return "[系统]游戏页面长时间没有响应，未登录：" + std::string(address) + "（请刷新页面再试）";
}

void NoteGamePageWithoutParameters(std::string_view address) {
  if (G().pageLoginDone == 1) return;
  AppendLog(G().session, GamePageWithoutParametersLine(address));
}

std::string GamePageWithoutParametersLine(std::string_view address) {
  return "[系统]游戏页面没有给出登陆参数，未登录：" + std::string(address) + "（请刷新页面再试）";
}

void SetLoginRunner(LoginRunner runner) { g_loginRunner = std::move(runner); }

void SetLoginPage(LoginPageHandle page) { g_loginPage = std::move(page); }

LoginPageHandle TheLoginPage() { return g_loginPage; }

}  // namespace yz
