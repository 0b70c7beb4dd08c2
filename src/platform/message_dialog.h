#pragma once
// The real message boxes behind CurrentDialogs(): modal, plain text, with
// the program's own captions.

#include <QString>

#include "platform/dialogs.h"

namespace yz {

Dialogs& MessageBoxDialogs();

// How wide a box must be for a window manager's title bar to show caption
// whole, beside the bar's icon and buttons.
int WholeCaptionWidth(const QString& caption);

}  // namespace yz
