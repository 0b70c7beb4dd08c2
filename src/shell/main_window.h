#pragma once
// The main window: toolbar, log area, status bar and the four timers.

#include <QMainWindow>
#include <QPointer>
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
  void UpdateAutoPlayButtons();

 protected:
  void closeEvent(QCloseEvent* event) override;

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
  bool LoggedIn(DialogIcon icon);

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

}  // namespace yz
