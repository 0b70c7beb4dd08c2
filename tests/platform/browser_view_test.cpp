// Reading a page's body through the browser control, with the real web
// engine, offscreen: what a read gives when the page answers, when it has no
// body, and when it never answers because its script keeps it busy, also
// when the control goes away or elsewhere during the read.

#include "platform/browser_view.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <ostream>
#include <string>

#include "platform/pump.h"
#include "support/fake_http_server.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 8000;

// What happens while the read waits. Going elsewhere is to a page of the
// same site or of another (the engine keeps a page process per site).
enum class DuringTheRead { Nothing, DestroyTheControl, GoToTheSameSite, GoToAnotherSite };

struct BodyRead {
  const char* name;
  const char* body;    // the page's body
  const char* script;  // run once the page has loaded, before the read
  DuringTheRead then;
  std::optional<std::string> expected;
};

void PrintTo(const BodyRead& c, std::ostream* os) { *os << c.name; }

class BrowserControlRead : public ::testing::TestWithParam<BodyRead> {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  FakeHttpServer http;
};

TEST_P(BrowserControlRead, GivesTheBodyOnlyWhenThePageAnswered) {
  const BodyRead& c = GetParam();
  http.SetResponse("/page", 200, std::string("<html><body>") + c.body + "</body></html>");
  http.SetResponse("/next", 200, "<html><body>next</body></html>");
  const std::string next = c.then == DuringTheRead::GoToAnotherSite
                               ? "http://localhost:" + std::to_string(http.port()) + "/next"
                               : http.url("/next");
  const bool goesElsewhere = c.then == DuringTheRead::GoToTheSameSite || c.then == DuringTheRead::GoToAnotherSite;
  QPointer<BrowserControl> control = new BrowserControl();
  control->resize(400, 300);
  control->show();
  bool loaded = false;
  QObject::connect(control, &BrowserControl::DownloadComplete, control, [&loaded] { loaded = true; });
  control->Navigate(http.url("/page"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
  // The read's script comes after this one in the page.
  control->page()->runJavaScript(QString::fromUtf8(c.script));

  // Far beyond what the read takes when something ends it.
  constexpr int kTimeoutMs = 30000;
  const int timeoutMs = c.then == DuringTheRead::Nothing && !c.expected ? 300 : kTimeoutMs;
  QTimer::singleShot(200, control, [&control, &c, &next, goesElsewhere] {
    if (c.then == DuringTheRead::DestroyTheControl) delete control.data();
    if (goesElsewhere) control->Navigate(next);
  });
  QElapsedTimer took;
  took.start();
  const std::optional<std::string> body = control->ReadBodyHtml(timeoutMs, nullptr);
  EXPECT_LT(took.elapsed(), kTimeoutMs / 2);
  EXPECT_EQ(body, c.expected);
  if (goesElsewhere) {
    // The address loads at once, although the page left behind is still busy.
    loaded = false;
    EXPECT_TRUE(WaitPumpingUntil([&] { return loaded; }, kPageLoadMs, 10));
    EXPECT_EQ(control->CurrentUrl(), next);
  }
  delete control.data();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reads, BrowserControlRead, ::testing::Values(
    // The engine writes "&" in attribute values as "&amp;"; the read gives it back as the page wrote it.
    BodyRead{"AsThePageHasIt", "<i v=\"&ip=1&port=2\"></i>", "", DuringTheRead::Nothing,
             "<body><i v=\"&ip=1&port=2\"></i></body>"},
    BodyRead{"NoBodyIsAnEmptyText", "x", "document.documentElement.removeChild(document.body);",
             DuringTheRead::Nothing, ""},
    BodyRead{"ABusyPageGivesNothingInTime", "x", "for (;;) {}", DuringTheRead::Nothing, std::nullopt},
    BodyRead{"NothingWhenTheControlIsDestroyed", "x", "for (;;) {}", DuringTheRead::DestroyTheControl, std::nullopt},
    BodyRead{"NothingWhenTheControlGoesToAPageOfTheSameSite", "x", "for (;;) {}", DuringTheRead::GoToTheSameSite,
             std::nullopt},
    BodyRead{"NothingWhenTheControlGoesToAnotherSite", "x", "for (;;) {}", DuringTheRead::GoToAnotherSite,
             std::nullopt}),
    [](const ::testing::TestParamInfo<BodyRead>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace yz::test
