#pragma once

class QWidget;

namespace yz {

// Runs the start-up update check as a modal window and returns when it has
// closed.
void RunUpdaterWindow(QWidget* parent);

}  // namespace yz
