#pragma once
// Message boxes go through one service so tests can answer them without a
// modal window ever blocking. The model's own default has no window to show
// a box in: it writes the message to the program's log output and answers
// Cancel or No. The program installs the real message boxes when it starts.

#include <string>

class QWidget;

namespace yz {

enum class DialogIcon { Information, Warning, Question };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message with an OK button.
  virtual void Message(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) = 0;
  // OK and Cancel; true for OK.
  virtual bool Confirm(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) = 0;
  // Yes and No; true for Yes.
  virtual bool Ask(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) = 0;
};

Dialogs& CurrentDialogs();
void SetDialogs(Dialogs* dialogs);         // nullptr restores the default
void SetDefaultDialogs(Dialogs* dialogs);  // nullptr restores the model's own

}  // namespace yz
