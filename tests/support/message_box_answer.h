#pragma once
// Answering a real message box from inside work that waits in the box's own
// loop, as a reply's handler does while a question is open. Widget tests
// only: it names QMessageBox.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/pump.h"

namespace yz::test {

// Arms the next box to be shown: once its loop runs, work that waits five
// seconds starts inside it and clicks the box's OK from within that wait.
// Once the box is done, waitEndedByTheAnswer tells whether that wait ended
// early because the program began to quit.
inline void ClickOkFromAWaitInsideTheNextBox(bool& waitEndedByTheAnswer) {
  QTimer::singleShot(0, [&waitEndedByTheAnswer] {
    QTimer::singleShot(20, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box->button(QMessageBox::Ok)->click();
      }
    });
    waitEndedByTheAnswer = !WaitPumping(5000);
  });
}

}  // namespace yz::test
