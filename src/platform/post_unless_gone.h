#pragma once
// Work that a window's signal asks for, run later from the event loop.

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace yz {

// Runs fn(*object) from the event loop, on the application's behalf, unless
// the object is gone by then. Work that waits, asked for by one of an
// object's signals, goes this way: a wait inside the signal would let the
// object be destroyed under the signal's own frame. A worker thread passes
// the QPointer it was given (copying one is safe there, making one is not).
template <typename T, typename F>
void PostUnlessGone(QPointer<T> object, F fn) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [object, fn = std::move(fn)]() mutable {
        if (object) fn(*object);
      },
      Qt::QueuedConnection);
}
template <typename T, typename F>
void PostUnlessGone(T* object, F fn) {
  PostUnlessGone(QPointer<T>(object), std::move(fn));
}

}  // namespace yz
