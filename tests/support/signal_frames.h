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

// Whether the program ever waits inside a signal of the window or of one of
// its children, or destroys the window inside one: the signal's frame would
// return into an object that is gone. Takes over the event-pass hook that
// every wait runs; one at a time.
class WindowSignalWatch {
 public:
  explicit WindowSignalWatch(QObject* window);
  ~WindowSignalWatch();
  WindowSignalWatch(const WindowSignalWatch&) = delete;
  WindowSignalWatch& operator=(const WindowSignalWatch&) = delete;

  static int waitsInside() { return waitsInside_; }
  static bool destroyedInside() { return destroyedInside_; }

 private:
  SignalFrames frames_;
  static inline const QObject* watched_ = nullptr;
  static inline int waitsInside_ = 0;
  static inline bool destroyedInside_ = false;
};

}  // namespace yz::test
