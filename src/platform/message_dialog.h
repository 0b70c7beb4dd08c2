#pragma once
// The real message boxes behind CurrentDialogs(): modal, plain text, with
// the program's own captions.

#include "platform/dialogs.h"

namespace yz {

Dialogs& MessageBoxDialogs();

}  // namespace yz
