#pragma once
// The player over a page's boxes, as a script, in place of the program's
// Chinese boxes: installed with SetPageBoxes for a test's duration.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser/page_box_dialog.h"

namespace yz::test {

// The player, as a script: answers each box with what `answer` says, and
// may wait inside a box as a player who reads it does.
class ScriptedBoxes : public PageBoxes {
 public:
  struct Asked {
    PageBox box;
    QWidget* window = nullptr;
    bool windowTookInput = true;  // whether the window was enabled while the box was up
  };
  std::vector<Asked> asked;
  std::function<PageBoxAnswer(const PageBox&)> answer = [](const PageBox&) { return PageBoxAnswer{true, {}, false}; };
  std::optional<PageCredentials> credentials;
  std::vector<std::string> credentialHosts;
  bool dismissed = false;

  PageBoxAnswer Ask(QWidget* window, const PageBox& box) override {
    asked.push_back({box, window, window && window->isEnabled()});
    dismissed = false;
    const PageBoxAnswer given = answer(box);
    return dismissed ? PageBoxAnswer{} : given;
  }
  std::optional<PageCredentials> AskCredentials(QWidget*, const std::string& host, const std::string&) override {
    credentialHosts.push_back(host);
    return credentials;
  }
  void Dismiss(QWidget*) override { dismissed = true; }

  std::size_t LeaveQuestions() const {
    std::size_t questions = 0;
    for (const Asked& one : asked) questions += one.box.kind == PageBoxKind::Leave;
    return questions;
  }
};

// Installs boxes for the scope.
class PageBoxesInstalled {
 public:
  explicit PageBoxesInstalled(PageBoxes& boxes) { SetPageBoxes(&boxes); }
  ~PageBoxesInstalled() { SetPageBoxes(nullptr); }
  PageBoxesInstalled(const PageBoxesInstalled&) = delete;
  PageBoxesInstalled& operator=(const PageBoxesInstalled&) = delete;
};

}  // namespace yz::test
