#pragma once
// A player's click on a web page, which some of a page's abilities need
// (its question before it is left). A page just loaded may not be drawn
// yet and lose the first clicks, so this clicks until the page has seen
// one. Widget tests only; the control must be shown.

#include <QString>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "support/user_input.h"

namespace yz::test {

// A page script: the page asks before it is left (once it has been
// clicked), and a click sets its title to "clicked".
inline constexpr char kAsksBeforeItIsLeft[] =
    "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });"
    "addEventListener('mousedown', () => { document.title = 'clicked'; });";

// Clicks the middle of the page until its title reads seen (the page's own
// click handler sets it); false when it never does.
inline bool ClickPageUntilTitle(BrowserControl& control, const QString& seen) {
  for (int i = 0; i < 50; ++i) {
    ClickOn(control.focusProxy() ? control.focusProxy() : &control);
    if (WaitPumpingUntil([&] { return control.title() == seen; }, 100, 10)) return true;
  }
  return false;
}

}  // namespace yz::test
