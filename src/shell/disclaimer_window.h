#pragma once
// The disclaimer shown at start until the user asks not to see it again.

#include <QDialog>

#include "shell/program_exit.h"

class QCheckBox;

namespace yz {

class DisclaimerWindow : public QDialog {
  Q_OBJECT
 public:
  explicit DisclaimerWindow(QWidget* parent);

  void OnDisclaimerAgreeButtonClicked();
  void OnDisclaimerRefuseButtonClicked();
  QCheckBox* noReminderCheck() const { return noReminder_; }

 private:
  QCheckBox* noReminder_ = nullptr;
};

// Whether the setting in Setting/WebSet.ini asks for the disclaimer.
bool DisclaimerWanted();
// Shows the disclaimer non-modally when the setting asks for it; returns the
// window or nullptr.
DisclaimerWindow* ShowDisclaimerIfWanted(QWidget* parent);

}  // namespace yz
