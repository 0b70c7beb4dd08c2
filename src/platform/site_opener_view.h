#pragma once
// The real UrlOpener: the desktop's browser.

#include "platform/desktop_services.h"

namespace yz {

UrlOpener& DesktopUrlOpener();

}  // namespace yz
