#pragma once
// Answering a real message box from inside work that waits in the box's own
// loop, as a reply's handler does while a question is open. Widget tests
// only: it names QMessageBox.

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>

#include "platform/pump.h"

namespace yz::test {

// Arms the next box to be shown: once its loop runs, work that waits five
// seconds starts inside it and clicks the box's OK from within that wait.
// The timers belong to this object: when no box opens (the very fault a
// test looks for), they die with it and never fire inside a later test.
class OkFromAWaitInsideTheNextBox {
 public:
  OkFromAWaitInsideTheNextBox() {
    QTimer::singleShot(0, &context_, [this] {
      QTimer::singleShot(20, &context_, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          box->button(QMessageBox::Ok)->click();
        }
      });
      waitRan_ = true;
      waitEndedByTheAnswer_ = !WaitPumping(5000);
    });
  }
  OkFromAWaitInsideTheNextBox(const OkFromAWaitInsideTheNextBox&) = delete;
  OkFromAWaitInsideTheNextBox& operator=(const OkFromAWaitInsideTheNextBox&) = delete;

  // Once the box is done: whether the wait inside it ran and ended early
  // because the program began to quit.
  bool WaitEndedByTheAnswer() const { return waitRan_ && waitEndedByTheAnswer_; }

 private:
  QObject context_;
  bool waitRan_ = false;
  bool waitEndedByTheAnswer_ = false;
};

}  // namespace yz::test
