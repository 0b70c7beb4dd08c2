#pragma once
// The settings window "游戏挂机设置": a view of the logged-in account's
// AutoPlaySettings on six tabs. OK stores every control back and saves the
// account's settings file; cancel closes without storing.

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "engine/formation.h"
#include "engine/settings_window/form_view.h"
#include "platform/pump.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace yz {

inline constexpr int kTravelPriorityBoxes = 4;

// The controls the window's editors and handlers work with, bound once by
// name after the window is built from its table.
struct SettingsWindowControls {
  QPushButton* okButton;
  QPushButton* cancelButton;
  QComboBox* expTreePartner1Box;
  QComboBox* expTreePartner2Box;
  std::array<QComboBox*, kTravelPriorityBoxes> travelPriorityBoxes;  // box k at k - 1
  QComboBox* heroStartTownBox;
  QComboBox* mainTownBox;
  QComboBox* mainMissionBox;
  QCheckBox* passedOnlyCheck;
  QTreeWidget* materialList;
  QComboBox* materialSetBox;
  QLineEdit* materialCountEdit;
  QLineEdit* materialModifyCountEdit;
  QPushButton* addMaterialButton;
  QPushButton* modifyMaterialButton;
  QPushButton* deleteMaterialButton;
  QListWidget* merchantGroupList;
  QPlainTextEdit* merchantNamesEdit;
  QGroupBox* formationGroup;
  QListWidget* formationList;
  std::array<QComboBox*, kFormationPositions> formationRoleBoxes;  // position k at k - 1
  QPushButton* saveFormationButton;
};

// Finds every control of the struct in window; throws when one is missing.
SettingsWindowControls BindSettingsWindowControls(const QWidget* window);

class SettingsWindow final : public QWidget {
 public:
  explicit SettingsWindow(QWidget* owner);

  // Fills the lists and shows the settings; may wait for game requests.
  // False when the window was closed while it waited.
  bool OnSettingsWindowCreated();
  void OnSettingsOkButtonClicked();
  void OnSettingsCancelButtonClicked();
  bool IsReady() const { return ready_; }

 private:
  void ConnectEditors();
  // What the window's waits ask (as `ended`): true once the window is gone,
  // the user chose to quit or a new login took over. Only a question: it
  // shows and closes nothing, however often it is asked.
  static bool Ended(const QPointer<SettingsWindow>& window);
  // The step that reacts once a wait found the window's work ended: the
  // window closes; of a new login it tells the user, and says that changes
  // were lost only once the user has seen the window.
  static void CloseAsEnded(const QPointer<SettingsWindow>& window);
  // Runs an editor that may wait with the window disabled, so nothing is
  // stored from half-filled boxes meanwhile. It runs once the signal that
  // asked for it has returned.
  void RunWaiting(bool (*editor)(const SettingsWindowControls&, const StepEnded&));

  SettingsWindowControls controls_{};
  FormControls fields_;
  uint64_t generation_;
  bool filling_ = true;
  bool ready_ = false;
};

// Opens the window owned by owner, or raises the one already open.
void ShowSettingsWindow(QWidget* owner);
// The open window, or nullptr.
SettingsWindow* TheSettingsWindow();

}  // namespace yz
