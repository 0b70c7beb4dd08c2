#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/globals.h"
#include "session/login/login_page.h"
#include "session/login/page_parser.h"
#include "support/test_state.h"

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

// What a login sends of a parsed page, every field.
std::vector<std::string> Sent(const SessionContext& session) {
  const ConnectionRecord& c = session.connection;
  const LoginParameters& p = c.loginParams;
  return {c.serverId,   c.serverIp, std::to_string(c.serverPort),
          p.playerName, p.hashCode, p.time,
          p.nonKid,     p.idCard,   p.source,
          p.regDate,    p.openTime, p.isNewest,
          p.stage,      p.client,   p.curVer,
          p.clientUrl};
}

// A login goes out only with a whole set, one client's, the first one where
// a page holds several, parsed from where it begins: each page of the table
// logs in, once, with exactly what its client's own set gives, or with
// nothing.
TEST(LoginPageParser, AReadLogsInWithTheFirstWholeSet) {
  const test::TestState state;
  const std::string set = R"(p += "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=8001";)"
                          R"( p += "&player_name=hero"; p += "&hash_code=h4sh"; p += "&time=1";)"
                          R"( p += "&cur_ver=2013111701";)";
  // The client's own script, as a game page writes it.
  const std::string script = R"(<script>var p = "";)" + set + "</script>";
  // The same set as a script's escaped string writes it.
  std::string escaped;
  for (const char c : set) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
  // Links and elements of the page before the client's script: a flashvars
  // copy of every pair, another player's role, two links of another's.
  const std::string object =
      R"(<object data="client.swf" flashvars="&server_id=12&ip=127.0.0.1&port=8001&player_name=hero)"
      R"(&hash_code=h4sh&time=1&cur_ver=2013111701&client_url=http%3A%2F%2Fcdn%2F"></object>)";
  const std::string roleSwitch = R"(<a href="/role/switch?server_id=s12&player_name=p2&hash_code=H">切换角色</a>)";
  const std::string twoLinks = R"(<a href="/friend?&player_name=p2">好友</a> <a href="/gift?&hash_code=H2">礼包</a>)";
  // Another player's copies the engine neither runs nor shows: an old
  // client left in a comment, a copy for browsers without scripts.
  const std::string commented = R"(<!-- <script>p = "&ip=10.0.0.1"; p += "&port=8001"; p += "&player_name=old";)"
                                R"( p += "&hash_code=o";</script> -->)";
  const std::string noscript =
      R"(<noscript><embed a="&ip=10.0.0.1" b="&port=8001" c="&player_name=old" d="&hash_code=o"></noscript>)";
  struct Case {
    const char* name;
    std::string page;
    std::optional<std::string> own;  // the client's own set; none: no login
    bool arriving = false;           // the page is still being received
  } cases[] = {
      {"a whole set", set, set},
      {"no player's name yet", R"(p += "&ip=127.0.0.1"; p += "&port=8001"; p += "&hash_code=h4sh";)", {}},
      {"no key yet", R"(p += "&ip=127.0.0.1"; p += "&port=8001"; p += "&player_name=hero";)", {}},
      {"an empty player's name", R"("&ip=127.0.0.1" "&port=8001" "&player_name=" "&hash_code=h")", {}},
      {"an empty key", R"("&ip=127.0.0.1" "&port=8001" "&player_name=hero" "&hash_code=")", {}},
      {"no port", R"(p += "&ip=127.0.0.1"; p += "&player_name=hero"; p += "&hash_code=h4sh";)", {}},
      {"port 0", R"("&ip=127.0.0.1" "&port=0" "&player_name=hero" "&hash_code=h")", {}},
      {"port out of range", R"("&ip=127.0.0.1" "&port=65536" "&player_name=hero" "&hash_code=h")", {}},
      {"the pairs in one value", R"("&ip=127.0.0.1&port=8001&player_name=hero&hash_code=h")", {}},
      {"the pairs in one value, the address last", R"("&port=8001&player_name=hero&hash_code=h&ip=127.0.0.1")", {}},
      {"a name that runs on over a pair given before it",
       R"("&time=1" "&ip=127.0.0.1" "&port=8001" "&player_name=hero&time=2" "&hash_code=h")",
       {}},
      {"an address that is no host", R"("&ip=127.0.0.1/x" "&port=8001" "&player_name=hero" "&hash_code=h")", {}},
      // The parse of the page from its beginning would connect to "check".
      {"a help link before the set", R"(<a href="/help?topic=net&ip=check">help</a>)" + set, set},
      {"a help link alone", R"(<a href="/help?topic=net&ip=check">help</a>)", {}},
      {"the escaped copy, then the set", "s.text = \"" + escaped + "\"; " + set, set},
      {"the escaped copy alone", "s.text = \"" + escaped + "\";", {}},
      {"the object's copy, then the client's script", object + script, script},
      {"the object's copy alone", object, {}},
      {"a role switch link, then the client's script", roleSwitch + script, script},
      {"the role switch's address in the client's own script",
       R"(<script>var role = "/role/switch?server_id=s12&player_name=p2&hash_code=H";)" + script.substr(8), script},
      {"another player's links, then the client's script", twoLinks + script, script},
      {"another server's link, then the client's script", R"(<a href="/list?&server_id=99">区服</a>)" + script, script},
      // What the client's own element or script holds is one whole, whatever
      // its text: a ">" in an element's quoted value, a "<" in a script.
      {"another player's links, then the client's element with a \">\" in a value",
       twoLinks + R"(<embed a="&ip=127.0.0.1" b="&port=8001" title="1 > 0" c="&player_name=hero" d="&hash_code=h4sh">)",
       R"(<embed a="&ip=127.0.0.1" b="&port=8001" title="1 > 0" c="&player_name=hero" d="&hash_code=h4sh">)"},
      {"another player's links, then the client's script with a \"<\" in it",
       twoLinks + R"(<script>p = "&ip=127.0.0.1" + "&port=8001"; note = "<b>hi</b>";)"
                  R"( p += "&player_name=hero" + "&hash_code=h4sh";</script>)",
       R"(<script>p = "&ip=127.0.0.1" + "&port=8001"; p += "&player_name=hero" + "&hash_code=h4sh";</script>)"},
      {"a comment with a quote, another player's links, then the client's script",
       "<!-- the old \"client -->" + twoLinks + script, script},
      // A set may stand in several of the page's scripts or elements.
      {"a set in two scripts",
       R"(<script>p = "&ip=127.0.0.1"; p += "&port=8001";</script><p>loading</p>)"
       R"(<script>p += "&player_name=hero"; p += "&hash_code=h4sh";</script>)",
       R"("&ip=127.0.0.1" "&port=8001" "&player_name=hero" "&hash_code=h4sh")"},
      {"a pair in each element",
       R"(<i v="&server_id=12"></i><i v="&ip=127.0.0.1"></i><i v="&port=8001"></i>)"
       R"(<i v="&player_name=hero"></i><i v="&hash_code=h4sh"></i>)",
       R"("&server_id=12" "&ip=127.0.0.1" "&port=8001" "&player_name=hero" "&hash_code=h4sh")"},
      // The first whole set, not the last.
      {"two sets",
       set +
           [&] {
             std::string other = set;
             return other.replace(other.find("127.0.0.1"), 9, "10.0.0.2");
           }(),
       set},
      // Keys in any letter case, as the parse reads them.
      {"upper-case keys", R"("&IP=10.0.0.9" "&Port=8001" "&PLAYER_NAME=hero" "&hash_code=h" "&ip=")",
       R"("&IP=10.0.0.9" "&Port=8001" "&PLAYER_NAME=hero" "&hash_code=h")"},
      // A set that the engine runs or shows comes before a copy it does not:
      // an old client left in a comment, a copy for browsers without
      // scripts. A client only there still logs in: the page has no other.
      {"a commented-out set, then the client's script", commented + script, script},
      {"a <noscript> copy, then the client's script", noscript + script, script},
      {"a client only in a conditional comment", "<!--[if IE]>" + script + "<![endif]-->", script},
      {"a client only in a <noscript>",
       R"(<noscript><embed a="&ip=127.0.0.1" b="&port=8001" c="&player_name=hero" d="&hash_code=h4sh">)"
       R"(</noscript>)",
       R"("&ip=127.0.0.1" "&port=8001" "&player_name=hero" "&hash_code=h4sh")"},
      // A comment inside a <noscript> is the <noscript>'s text: what
      // follows it there is no less hidden.
      {"a <noscript> copy holding a comment, then the client's script",
       R"(<noscript><!-- the old client --><embed a="&ip=10.0.0.1" b="&port=8001" c="&player_name=old")"
       R"( d="&hash_code=o"></noscript>)" +
           script,
       script},
      // While the page still arrives, what stands hidden so far may be all
      // that came of it: the live client may be on its way. Only a live set
      // is taken then.
      {"a commented-out set, the page still arriving", commented + "<p>loading</p>", {}, true},
      {"a <noscript> copy, the page still arriving", noscript, {}, true},
      {"a client only in a conditional comment, the page still arriving",
       "<!--[if IE]>" + script + "<![endif]-->",
       {},
       true},
      {"a commented-out set, then the client's script, the page still arriving", commented + script, script, true},
      // A value ends at its carrier's end: one that runs over a tag is the
      // text of an element, no value.
      {"a name and a code as text of their own elements",
       R"(<i v="&ip=127.0.0.1"></i><i v="&port=8001"></i><p>&player_name=p1</p><p class="h">&hash_code=h4sh</p>)"
       R"(<i v="x"></i>)",
       {}},
      // A key the set's own carrier does not give is absent: a later
      // one elsewhere neither refuses the set (a statistics script's time,
      // whose value runs on to the footer's class) nor completes it.
      {"a set without a time, then a statistics script's time before the footer",
       R"(<script>var p = ""; p += "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=8001";)"
       R"( p += "&player_name=hero"; p += "&hash_code=h4sh";</script>)"
       R"(<script>var s = '?from=web&time=' + Date.now();</script><div class="footer">)",
       R"(p += "&server_id=12"; p += "&ip=127.0.0.1"; p += "&port=8001"; p += "&player_name=hero";)"
       R"( p += "&hash_code=h4sh";)"},
      {"a set without a version, then a link's version",
       R"(<script>p = "&ip=127.0.0.1"; p += "&port=8001"; p += "&player_name=hero"; p += "&hash_code=h4sh";)"
       R"(</script><a href="/notes?&cur_ver=2014010101">更新说明</a>)",
       R"("&ip=127.0.0.1" "&port=8001" "&player_name=hero" "&hash_code=h4sh")"},
      // A page marks itself by the address key in small letters.
      {"the address key only in capitals", R"("&IP=10.0.0.9" "&Port=8001" "&PLAYER_NAME=hero" "&hash_code=h")", {}},
  };
  std::vector<std::vector<std::string>> logins;
  SetLoginRunner([&logins](SessionContext& parsed) { logins.push_back(Sent(parsed)); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G().pageLoginDone = 0;
    logins.clear();
    EXPECT_EQ(ReadLoginPageText(c.page, !c.arriving), c.own.has_value()) << c.page;
    EXPECT_EQ(FindWholeLoginParameters(c.page, !c.arriving).has_value(), c.own.has_value());
    if (!c.own) {
      EXPECT_TRUE(logins.empty());
      EXPECT_EQ(G().pageLoginDone, 0);
      continue;
    }
    SessionContext own;
    ParseLoginParameters(own, *c.own);
    EXPECT_EQ(logins, std::vector<std::vector<std::string>>{Sent(own)}) << c.page;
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
