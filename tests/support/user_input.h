#pragma once
// The user's mouse and keys as the window system delivers them: to the
// window under the pointer, which hands them on to the widget there. Qt
// then gives the focus by the widget's policy, opens and closes a box's
// list and passes a wheel turn nobody takes on to the parents, as it does
// for a real user. Widget tests only; the window must be shown.

#include <QtTest/qtestspontaneevent.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace yz::test {

inline QWindow* WindowOf(QWidget* widget) { return widget->window()->windowHandle(); }

// The middle of widget in its window's coordinates.
inline QPoint MiddleInWindow(QWidget* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

// A left click on the middle of widget, where the window shows it: layouts
// still to be applied (a status bar that takes one more row, a line whose
// text just grew) move it, and a click aimed at where it stood would miss.
// Until they settle, within a bound, it waits. On a box it opens the list.
inline void ClickOn(QWidget* widget) {
  const QPointer<QWidget> target = widget;
  QElapsedTimer settling;
  settling.start();
  for (;;) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!target) return;
    if (widget->window()->rect().contains(MiddleInWindow(widget)) || settling.elapsed() > 2000) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QTest::mouseClick(WindowOf(widget), Qt::LeftButton, Qt::NoModifier, MiddleInWindow(widget));
}

// One notch towards the user (the page moves down, a box's choice to the
// next item) over the middle of widget.
inline void WheelDownOver(QWidget* widget) {
  QWindow* window = WindowOf(widget);
  const QPointF at = MiddleInWindow(widget);
  QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
  // sendEvent() would mark it as the program's own; the window system's
  // events reach the application's notify() as they are.
  QSpontaneKeyEvent::setSpontaneous(&event);
  QCoreApplication::instance()->notify(window, &event);
}

// A key pressed and let go in the window widget stands in (the open list
// when a box's list is open).
inline void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(WindowOf(widget), key, modifiers);
}

// Clicks item index of box's open list.
inline void ClickListItem(QComboBox* box, int index) {
  QWidget* viewport = box->view()->viewport();
  const QRect item = box->view()->visualRect(box->model()->index(index, box->modelColumn()));
  // An item may be laid out wider than the list shows it.
  const QPoint at(viewport->width() / 2, item.center().y());
  QTest::mouseClick(WindowOf(viewport), Qt::LeftButton, Qt::NoModifier, viewport->mapTo(viewport->window(), at));
}

}  // namespace yz::test
