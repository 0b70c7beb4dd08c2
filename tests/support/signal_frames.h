#pragma once
// The signals being emitted on the GUI thread right now, that is, whose
// frames are on the stack below the code that asks. A wait inside one of
// them runs the event loop under that frame: whatever the wait lets happen
// to the emitting object (its window closed and destroyed, say) is done
// before the frame returns into it. Tests watch for that here.

#include <QObject>

namespace yz::test {

class SignalFrames {
 public:
  // Watches from construction to destruction; one at a time.
  SignalFrames();
  ~SignalFrames();
  SignalFrames(const SignalFrames&) = delete;
  SignalFrames& operator=(const SignalFrames&) = delete;

  // How many emissions in progress are by the object at this address or by
  // one of its descendants, as they were when the emission began. Only
  // addresses are compared: the object may be gone.
  static int SignalsOf(const QObject* object);
};

}  // namespace yz::test
