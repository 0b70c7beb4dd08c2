#pragma once
// Turning the mouse wheel over a widget, as the window system delivers it.
// Widget tests only.

#include <QCoreApplication>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

namespace yz::test {

// One notch towards the user (the page moves down, a box's choice to the
// next item) over the middle of widget.
inline void WheelDownOver(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace yz::test
