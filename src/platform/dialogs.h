#pragma once
// Message boxes go through one service so tests can answer them without a
// modal window ever blocking. The model's own default has no window to show
// a box in: it writes the message to the program's log output and answers
// Cancel or No. The program installs the real message boxes when it starts.

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // OK and Cancel, for an OK that must take effect the moment it is clicked:
  // onOk runs then, even while work that waits runs inside the box's own
  // loop and so holds the box's return back until that work's waits end.
  // true for OK. A fake that answers at once needs no override.
  virtual bool ConfirmAtOnce(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon,
                             const std::function<void()>& onOk);
  // Yes and No; true for Yes.
  virtual bool Ask(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) = 0;
  // A choice among buttons (their texts, in order): the index of the one
  // picked. The last is also what Esc and the title bar's close pick.
  // Nothing when the box went unanswered.
  virtual std::optional<std::size_t> Choose(QWidget* parent, const std::string& caption, const std::string& text,
                                            DialogIcon icon, const std::vector<std::string>& buttons);
  // Where to save a file: a save dialog that suggests suggestedPath's file
  // name, opens in the folder last saved to (else in suggestedPath's
  // folder, else in the home folder), asks before replacing a file and
  // refuses a folder that cannot take it. Asked by a window beside the main
  // window, it blocks that window alone. The chosen path, or nothing when
  // the user cancelled or the window went. Without a window to ask in
  // nothing is chosen, so nothing is saved.
  virtual std::optional<std::string> AskSavePath(QWidget* parent, const std::string& caption,
                                                 const std::string& suggestedPath);
  // Which files to give a page that asks for some: an open dialog like the
  // save dialog, for one file, several, or a folder, opening in the folder
  // last chosen from (else in the home folder), blocking a window beside
  // the main window alone. The paths chosen; none when the user cancelled
  // or the window went. Without a window to ask in nothing is chosen.
  enum class OpenKind { File, Files, Folder };
  virtual std::vector<std::string> AskOpenPaths(QWidget* parent, const std::string& caption, OpenKind kind);
  // Ends unanswered a page's file questions standing over window (its
  // close waits for them); a download's save question stays, as the
  // download goes on without the page.
  virtual void EndFileQuestions(QWidget* window);
  // A file has been saved in folder: the save dialog opens there next. A
  // folder merely chosen is not remembered, as the save may still fail.
  virtual void KeepSaveFolder(const std::string& folder);
};

// The program's own boxes, questions and dialogs standing over a window (a
// page's boxes, the save and open questions, message boxes). Work that
// waits for the window's page (a read of it) does not start while one is
// up: it would run inside the question's loop, and the question could not
// return before that wait had. The player's time over them is not the
// page's.
class QuestionsOver final : public QObject {
  Q_OBJECT
 public:
  bool Up() const { return open_ > 0; }
  // How long questions have been up over the window so far, with one up now.
  int64_t Ms() const;

 Q_SIGNALS:
  // The last question up over the window has returned; emitted from its
  // frame, so work that waits is posted from here.
  void Returned();

 private:
  friend class QuestionOver;
  int64_t closedMs_ = 0;
  int64_t openedAtMs_ = 0;
  int open_ = 0;
};
// The record of a top-level window, made when first asked for; shared with
// readers that may outlive the window. nullptr for no window.
std::shared_ptr<QuestionsOver> QuestionsOverWindow(const QObject* window);

// One question up over a top-level window (or none) for its scope.
class QuestionOver {
 public:
  explicit QuestionOver(const QObject* window);
  ~QuestionOver();
  QuestionOver(const QuestionOver&) = delete;
  QuestionOver& operator=(const QuestionOver&) = delete;

 private:
  std::shared_ptr<QuestionsOver> record_;
};

Dialogs& CurrentDialogs();
void SetDialogs(Dialogs* dialogs);         // nullptr restores the default
void SetDefaultDialogs(Dialogs* dialogs);  // nullptr restores the model's own

}  // namespace yz
