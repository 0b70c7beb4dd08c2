#pragma once
// The box that shows the log.

class QPlainTextEdit;

namespace yz {

// Shows the log in box. The first box moves the log's text into one document
// that belongs to the application: every box set from then on shows it, and
// it outlives them, so the log survives its window. Lines logged before the
// first box show in it; nullptr only forgets the box.
void SetLogBox(QPlainTextEdit* box);

}  // namespace yz
