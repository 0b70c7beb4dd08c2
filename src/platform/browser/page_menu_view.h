#pragma once
// The browser's page menu: the engine's, with the entries that save (the
// page, a link, an image) granted as the player's saves, and the page's
// save and its source view done the program's way.

class QPoint;
class QWebEngineView;

namespace yz {

// Pops the page menu up for a right click at at (in view).
void ShowPageMenu(QWebEngineView& view, const QPoint& at);

}  // namespace yz
