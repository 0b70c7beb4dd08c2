#pragma once
// The main window: toolbar, log area, status bar and the four timers.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

class QAction;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QToolBar;

namespace yz {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  QToolBar* toolbar() const { return toolbar_; }
  // The toolbar's action with that tool tip, or nullptr.
  QAction* ToolbarAction(const QString& toolTip) const;
  QPlainTextEdit* logBox() const { return logBox_; }

  void OnMainToolbarButtonClicked(QAction* action);
  // Empties the log box; the next line is its first.
  void OnClearLogButtonClicked();
  bool OnMainWindowCanClose();
  // Keeps the log area at the bottom and the hotkey label at the right edge:
  // the group box and its log box follow the window's width and bottom.
  void OnMainWindowSizeChanged();
  void UpdateAutoPlayButtons();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  using Handler = void (MainWindow::*)();

  void BuildToolbar();
  void BuildLogArea();
  void BuildStatusBar();
  void BuildTimers();
  void OnLoginAction();
  void OnStartAutoPlayAction();
  void OnStopAutoPlayAction();
  void OnSettingsAction();
  void OnBossKeyAction();
  void OnAboutAction();
  // True once a player is logged in; else tells the user so.
  bool LoggedIn();

  QToolBar* toolbar_ = nullptr;
  QAction* startAction_ = nullptr;
  QAction* stopAction_ = nullptr;
  std::vector<std::pair<QAction*, Handler>> toolbarHandlers_;
  QGroupBox* logGroup_ = nullptr;
  QPlainTextEdit* logBox_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QLabel* hotkeyLabel_ = nullptr;
  bool closeConfirmed_ = false;
};

// The one main window, or nullptr.
MainWindow* TheMainWindow();

// Everything that runs while the main window is being created: captions and
// versions, the application record, the start-up data, the update check, the
// version line, the settings folder and the disclaimer.
void OnMainWindowCreated(MainWindow& window);

// The windows that the toolbar opens. Each opener is a replaceable hook so
// tests can watch the toolbar without starting a web engine or a settings
// window.
struct WindowOpeners {
  std::function<void(QWidget*)> browser;
  std::function<void(QWidget*)> settings;
  std::function<void(QWidget*)> bossKey;
  std::function<void(QWidget*)> about;
};

// The openers in use; Reset puts the program's own back.
WindowOpeners& TheWindowOpeners();
void ResetWindowOpeners();

void OpenBrowserWindow(QWidget* owner);
void OpenSettingsWindow(QWidget* owner);
void OpenBossKeyWindow(QWidget* owner);
void OpenAboutWindow(QWidget* owner);

}  // namespace yz
