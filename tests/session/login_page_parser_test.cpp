#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "session/globals.h"
#include "session/login/page_parser.h"

namespace yz {
namespace {

const char* const kGamePage =
    R"(<body><embed flashvars="&server_id=s12&ip=10.0.0.7&port=8001abc&player_name=hero&hash_code=abc123)"
    R"(&time=1386900000&source=portal&regdate=20130101&non_kid=0&id_card=110&open_time=1386000000)"
    R"(&is_newst=1&stage=%E4%B8%80%20&client=web&cur_ver=2013111701&client_url=http%3A%2F%2Fcdn%2F"></body>)";

TEST(LoginPageParser, ReadsEveryParameter) {
  SessionContext session;
  ASSERT_TRUE(ParseLoginParameters(session, kGamePage));
  const ConnectionRecord& c = session.connection;
  // A value runs to the quote, so the first key swallows every pair after it.
  EXPECT_EQ(c.serverId.substr(0, 20), "s12&ip=10.0.0.7&port");
  EXPECT_EQ(c.serverIp.substr(0, 9), "10.0.0.7&");
  EXPECT_EQ(c.serverPort, 8001);
  EXPECT_EQ(c.loginParams.playerName.substr(0, 5), "hero&");
  EXPECT_EQ(c.loginParams.stage.substr(0, 3), "\xE4\xB8\x80");
  EXPECT_EQ(G().pageLoginDone, 1);
}

TEST(LoginPageParser, ValuesEndAtTheQuote) {
  SessionContext session;
  ASSERT_TRUE(ParseLoginParameters(
      session, R"(<a href="x&ip=1.2.3.4"></a><b data="&port=8001"></b><i v="&player_name=Hero"></i>)"
               R"(<i v="&stage=%E4%B8%80%20"></i><i v="&client_url=%20http%3a%2f%2fx%2F"></i>)"));
  EXPECT_EQ(session.connection.serverIp, "1.2.3.4");
  EXPECT_EQ(session.connection.serverPort, 8001);
  EXPECT_EQ(session.connection.loginParams.playerName, "Hero");
  EXPECT_EQ(session.connection.loginParams.stage, "\xE4\xB8\x80");
  EXPECT_EQ(session.connection.loginParams.clientUrl, "http://x/");
  EXPECT_EQ(session.connection.serverId, "");
}

TEST(LoginPageParser, KeysIgnoreCaseAndTheFirstOccurrenceWins) {
  SessionContext session;
  ASSERT_TRUE(ParseLoginParameters(session, R"(<i v="&IP=9.9.9.9"></i><i v="&ip=1.1.1.1&PORT="></i>)"));
  EXPECT_EQ(session.connection.serverIp, "9.9.9.9");
  EXPECT_EQ(session.connection.serverPort, 0);
}

TEST(LoginPageParser, NoPlayerNameLetsLaterPagesBeRead) {
  SessionContext session;
  EXPECT_TRUE(ParseLoginParameters(session, R"(<i v="&ip=1.1.1.1"></i>)"));
  EXPECT_EQ(G().pageLoginDone, 0);
  SessionContext other;
  EXPECT_FALSE(ParseLoginParameters(other, R"(<i v="&player_name=x"></i>)"));
  EXPECT_EQ(G().pageLoginDone, 1);
}

TEST(LoginPageParser, PortTakesTheLeadingNumber) {
  struct Case {
    const char* page;
    int32_t port;
  } cases[] = {
      {R"(&ip=a&port=8001abc")", 8001},           {R"(&ip=a&port=")", 0}, {R"(&ip=a&port=abc")", 0},
      {R"(&ip=a&port=99999999999")", 2147483647}, {R"(&ip=a")", 0},
  };
  for (const Case& c : cases) {
    SessionContext session;
    ParseLoginParameters(session, c.page);
    EXPECT_EQ(session.connection.serverPort, c.port) << c.page;
  }
}

// A login goes out only with a whole set, the first one where a page holds
// several: parsed from where it begins, the page gives it.
TEST(LoginPageParser, TheFirstWholeSetIsFound) {
  const std::string set = R"(p += "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=8001";)"
                          R"( p += "&player_name=hero"; p += "&hash_code=h4sh"; p += "&time=1";)";
  // The same set as a script's escaped string writes it.
  std::string escaped;
  for (const char c : set) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
  struct Case {
    const char* name;
    std::string page;
    const char* server;  // nullptr: no whole set
  } cases[] = {
      {"a whole set", set, "127.0.0.1"},
      {"no player's name yet", R"(p += "&ip=127.0.0.1"; p += "&port=8001"; p += "&hash_code=h4sh";)", nullptr},
      {"no key yet", R"(p += "&ip=127.0.0.1"; p += "&port=8001"; p += "&player_name=hero";)", nullptr},
      {"no port", R"(p += "&ip=127.0.0.1"; p += "&player_name=hero"; p += "&hash_code=h4sh";)", nullptr},
      {"port 0", R"("&ip=127.0.0.1" "&port=0" "&player_name=hero" "&hash_code=h")", nullptr},
      {"port out of range", R"("&ip=127.0.0.1" "&port=65536" "&player_name=hero" "&hash_code=h")", nullptr},
      {"the pairs in one value", R"("&ip=127.0.0.1&port=8001&player_name=hero&hash_code=h")", nullptr},
      {"an address that is no host", R"("&ip=127.0.0.1/x" "&port=8001" "&player_name=hero" "&hash_code=h")", nullptr},
      {"a help link before the set", R"(<a href="/help?topic=net&ip=check">help</a>)" + set, "127.0.0.1"},
      {"a help link alone", R"(<a href="/help?topic=net&ip=check">help</a>)", nullptr},
      {"the escaped copy, then the set", "s.text = \"" + escaped + "\"; " + set, "127.0.0.1"},
      {"the escaped copy alone", "s.text = \"" + escaped + "\";", nullptr},
      // The first whole set, not the last.
      {"two sets",
       set +
           [&] {
             std::string other = set;
             return other.replace(other.find("127.0.0.1"), 9, "10.0.0.2");
           }(),
       "127.0.0.1"},
      // Keys in any letter case, as the parse reads them.
      {"upper-case keys", R"("&IP=10.0.0.9" "&Port=8001" "&PLAYER_NAME=hero" "&hash_code=h" "&ip=")", "10.0.0.9"},
      // A page marks itself by the address key in small letters.
      {"the address key only in capitals", R"("&IP=10.0.0.9" "&Port=8001" "&PLAYER_NAME=hero" "&hash_code=h")",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::size_t> from = FindWholeLoginParameters(c.page);
    ASSERT_EQ(from.has_value(), c.server != nullptr) << c.page;
    if (!from) continue;
    SessionContext session;
    ASSERT_TRUE(ParseLoginParameters(session, std::string_view(c.page).substr(*from)));
    EXPECT_EQ(session.connection.serverIp, c.server);
    EXPECT_EQ(session.connection.serverPort, 8001);
    EXPECT_EQ(session.connection.loginParams.playerName, "hero");
    EXPECT_EQ(G().pageLoginDone, 1);
  }
}

TEST(UrlDecodeUtf8, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a+b%2Fc", "a+b/c"}, {"%2f", "/"},     {"%E4%b8%80", "\xE4\xB8\x80"},
      {"a%00b", "ab"},      {"100%", "100%"}, {"%4", "%4"},
      {"%zz", "%zz"},       {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlDecodeUtf8(c.in), c.out) << c.in;
}

TEST(TextConverters, StopAtZeroAndKeepOnlyTheBlock) {
  EXPECT_EQ(Utf8BytesToText(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(Utf8BytesToText(""), "");
  // A block cut inside a character gives a replacement, nothing beyond it.
  EXPECT_EQ(Utf8BytesToText("a\xE4\xB8").rfind("a\xEF\xBF\xBD", 0), 0u);
  EXPECT_EQ(WideBytesToText(std::string("h\0i\0\0\0x\0", 8)), "hi");
  EXPECT_EQ(WideBytesToText(std::string("\x00\x4E", 2)), "\xE4\xB8\x80");
  EXPECT_EQ(TrimPageSpaces("\xE3\x80\x80 a b \xE3\x80\x80"), "a b");
}

}  // namespace
}  // namespace yz
