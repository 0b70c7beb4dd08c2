#pragma once
// The main window: toolbar, log area, status bar and the four timers.

#include <QMainWindow>
#include <QPointer>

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
  void BuildToolbar();
  void BuildLogArea();
  void BuildStatusBar();
  void BuildTimers();

  QToolBar* toolbar_ = nullptr;
  QGroupBox* logGroup_ = nullptr;
  QPlainTextEdit* logBox_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QLabel* hotkeyLabel_ = nullptr;
  bool closeConfirmed_ = false;
};

// The one main window, or nullptr.
MainWindow* TheMainWindow();

}  // namespace yz
