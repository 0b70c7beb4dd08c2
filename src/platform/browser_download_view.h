#pragma once
// Saving from the embedded browsers: the page menu's saves (the page, a
// link, an image) and an address that a server sends as a file to keep.
// Each asks where with the save dialog (through Dialogs), once, and writes
// only there; cancelled, nothing is written. Only a download that follows
// the player's own click or Return in a browser's window is asked about; a
// page cannot bring the question up by itself. The browser's window says in
// its status bar how each download went, every one ending in a word. Nothing
// lands in the user's home unasked: the engine's own way of saving a page
// makes a download folder there before it asks, so the page menu's 保存页面
// downloads the page's address instead.

class QWebEngineView;

namespace yz {

// Hooks the view's page menu, and the download requests of its page's
// profile (once per profile, so every page of the profile is covered, also
// one that replaces the view's page later); watches the player's input
// (once for the program).
void AskWhereToSave(QWebEngineView& view);

}  // namespace yz
