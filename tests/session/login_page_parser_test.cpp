#include <gtest/gtest.h>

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
