#pragma once
// The browser window's reads of its pages: the game's start parameters are
// looked for once a page's document is there, again when its load has
// ended, and every half second while a game page is shown without them.

#include "session/login/browser_window.h"

namespace yz {

// Reads the page of a browser whose document has come or whose load ended
// and, when it or a frame of it that no read of the page reaches (one of
// another origin, which tells its own body) is a game page of one of the
// game's servers, runs the login; a window that a game page wrote into is
// read as that page. The window calls it from the event loop, never inside a page's
// signal: it waits, and the window may be destroyed meanwhile. A game page
// that its scripts keep busy is waited for up to Timing::pageReadMs, and
// named in the log when it does not answer by then; the read ends without a word
// when the window closes, the browser goes to another address, a newer page
// is read or the user quits. It tells how the read ended: early as above,
// with the page read (a login may have begun), or at a game page (one of
// the game address prefix) that answered without the game's parameters,
// which its scripts may write yet: with or without a sign of the game's
// client in its body or its own frames (ShowsTheGameClient).
enum class PageReadEnd { Ended, Read, WithoutParameters, ClientWithoutParameters };
PageReadEnd ReadLoginPage(BrowserWindow& window, BrowserControl& browser);

}  // namespace yz
