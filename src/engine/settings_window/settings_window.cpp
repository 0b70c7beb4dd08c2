#include "engine/settings_window/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string>

#include "engine/account_settings.h"
#include "engine/settings_window/formation_panel.h"
#include "engine/settings_window/formation_plans.h"
#include "engine/settings_window/lists_panel.h"
#include "engine/settings_window/material_panel.h"
#include "engine/settings_window/merchant_groups.h"
#include "engine/settings_window/settings_controls.h"
#include "engine/settings_window/tool_window.h"
#include "engine/settings_window/travel_priority.h"
#include "platform/dialogs.h"
#include "platform/post_unless_gone.h"
#include "platform/pump.h"
#include "session/globals.h"

namespace yz {
namespace {

QPointer<SettingsWindow> g_settingsWindow;

// The window's size as designed, and its tab control's: the tabs stand at
// the window's origin with a narrow margin, the sound check and the two
// buttons below them.
constexpr int kWindowWidth = 456;
constexpr int kWindowHeight = 446;
constexpr int kTabsWidth = 448;
constexpr int kTabsHeight = 368;
constexpr int kMargin = (kWindowWidth - kTabsWidth) / 2;

// Lays out the table's groups on the tabs and below them. Each page scrolls
// when its groups are taller than the tab control, so the window keeps its
// size on any font.
void BuildSettingsForm(SettingsWindow* window) {
  const FormTable& table = SettingsControls();
  const std::vector<QWidget*> groups = BuildFormGroups(table, window);
  auto* tabs = new QTabWidget(window);
  tabs->setObjectName(QStringLiteral("SettingsTabs"));
  std::vector<QVBoxLayout*> pages;
  for (const char* title : kSettingsPages) {
    auto* scroll = new QScrollArea(tabs);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    pages.push_back(new QVBoxLayout(page));
    scroll->setWidget(page);
    tabs->addTab(scroll, QString::fromUtf8(title));
  }
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(kMargin, kMargin, kMargin, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs, 1);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int page = table.groups[g].page;
    if (page == kBelowTabs) {
      groups[g]->setFixedHeight(kWindowHeight - kTabsHeight - kMargin);
      layout->addWidget(groups[g]);
    } else {
      pages[static_cast<std::size_t>(page)]->addWidget(groups[g]);
    }
  }
  for (QVBoxLayout* page : pages) page->addStretch(1);
}

// Shows the names of the ticked groups' items in MerchantNamesEdit.
void OnMerchantGroupListCheckStateChanged(const SettingsWindowControls& controls) {
  std::vector<bool> ticked;
  for (int i = 0; i < controls.merchantGroupList->count(); ++i) {
    ticked.push_back(controls.merchantGroupList->item(i)->checkState() == Qt::Checked);
  }
  controls.merchantNamesEdit->setPlainText(QString::fromStdString(MerchantGroupNames(ticked)));
}

void OnTravelPriorityBoxItemSelected(const SettingsWindowControls& controls, int changedBox) {
  std::array<int, kTravelPriorityBoxes> positions{};
  for (int box = 0; box < kTravelPriorityBoxes; ++box)
    positions[box] = controls.travelPriorityBoxes[box]->currentIndex();
  const std::array<int, kTravelPriorityBoxes> resolved = ResolveTravelPriority(positions, changedBox);
  for (int box = 0; box < kTravelPriorityBoxes; ++box) {
    if (resolved[box] != positions[box]) controls.travelPriorityBoxes[box]->setCurrentIndex(resolved[box]);
  }
}

}  // namespace

SettingsWindowControls BindSettingsWindowControls(const QWidget* window) {
  SettingsWindowControls c{};
  c.okButton = RequireControl<QPushButton>(window, "OkButton");
  c.cancelButton = RequireControl<QPushButton>(window, "CancelButton");
  c.expTreePartner1Box = RequireControl<QComboBox>(window, "ExpTreePartner1Box");
  c.expTreePartner2Box = RequireControl<QComboBox>(window, "ExpTreePartner2Box");
  c.travelPriorityBoxes = RequireNumberedControls<QComboBox, kTravelPriorityBoxes>(window, "TravelPriorityBox");
  c.heroStartTownBox = RequireControl<QComboBox>(window, "HeroStartTownBox");
  c.mainTownBox = RequireControl<QComboBox>(window, "MainTownBox");
  c.mainMissionBox = RequireControl<QComboBox>(window, "MainMissionBox");
  c.passedOnlyCheck = RequireControl<QCheckBox>(window, "PassedOnlyCheck");
  c.materialList = RequireControl<QTreeWidget>(window, "MaterialList");
  c.materialSetBox = RequireControl<QComboBox>(window, "MaterialSetBox");
  c.materialCountEdit = RequireControl<QLineEdit>(window, "MaterialCountEdit");
  c.materialModifyCountEdit = RequireControl<QLineEdit>(window, "MaterialModifyCountEdit");
  c.addMaterialButton = RequireControl<QPushButton>(window, "AddMaterialButton");
  c.modifyMaterialButton = RequireControl<QPushButton>(window, "ModifyMaterialButton");
  c.deleteMaterialButton = RequireControl<QPushButton>(window, "DeleteMaterialButton");
  c.merchantGroupList = RequireControl<QListWidget>(window, "MerchantGroupList");
  c.merchantNamesEdit = RequireControl<QPlainTextEdit>(window, "MerchantNamesEdit");
  c.formationGroup = RequireControl<QGroupBox>(window, "FormationGroup");
  c.formationList = RequireControl<QListWidget>(window, "FormationList");
  c.formationRoleBoxes = RequireNumberedControls<QComboBox, kFormationPositions>(window, "FormationRoleBox");
  c.saveFormationButton = RequireControl<QPushButton>(window, "SaveFormationButton");
  return c;
}

SettingsWindow::SettingsWindow(QWidget* owner) : QWidget(owner), generation_(G().sessionGeneration) {
  SetUpToolWindow(this, "SettingsWindow", "游戏挂机设置", kWindowWidth, kWindowHeight);
  BuildSettingsForm(this);
  controls_ = BindSettingsWindowControls(this);
  fields_ = FormControls(this, SettingsControls());
  for (QPushButton* button : {controls_.okButton, controls_.cancelButton}) button->setFixedSize(80, 40);
  // The plan's title comes when a plan is chosen; its line is kept from the
  // start, so the title does not push the page down.
  controls_.formationGroup->setTitle(QStringLiteral(" "));
  LayOutFormationPage(controls_);
  ConnectEditors();
}

void SettingsWindow::ConnectEditors() {
  connect(controls_.okButton, &QPushButton::clicked, this, [this] { OnSettingsOkButtonClicked(); });
  connect(controls_.cancelButton, &QPushButton::clicked, this, [this] { OnSettingsCancelButtonClicked(); });

  // Combo boxes react to "activated", which only the user raises; lists
  // raise their signals for the window's own fills too, so those wait for
  // the fill to end.
  for (int box = 1; box <= kFormationPositions; ++box) {
    connect(controls_.formationRoleBoxes[box - 1], &QComboBox::activated, this,
            [this, box] { ClearDuplicateFormationRole(controls_, box); });
  }
  for (int box = 1; box <= kTravelPriorityBoxes; ++box) {
    connect(controls_.travelPriorityBoxes[box - 1], &QComboBox::activated, this,
            [this, box] { OnTravelPriorityBoxItemSelected(controls_, box); });
  }
  connect(controls_.formationList, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnFormationListItemSelected(controls_);
  });
  connect(controls_.saveFormationButton, &QPushButton::clicked, this, [this] {
    if (SessionStillOurs(this, generation_)) OnSaveFormationButtonClicked(this, controls_, G().session);
  });
  connect(controls_.merchantGroupList, &QListWidget::itemChanged, this, [this] {
    if (!filling_) OnMerchantGroupListCheckStateChanged(controls_);
  });
  connect(controls_.mainTownBox, &QComboBox::activated, this, [this] { RunWaiting(&OnMainTownBoxItemSelected); });
  connect(controls_.passedOnlyCheck, &QCheckBox::clicked, this, [this] { RunWaiting(&OnMainTownBoxItemSelected); });
  connect(controls_.addMaterialButton, &QPushButton::clicked, this, [this] { OnAddMaterialButtonClicked(controls_); });
  connect(controls_.modifyMaterialButton, &QPushButton::clicked, this,
          [this] { OnModifyMaterialButtonClicked(controls_); });
  connect(controls_.deleteMaterialButton, &QPushButton::clicked, this,
          [this] { OnDeleteMaterialButtonClicked(controls_); });
}

bool SettingsWindow::OnSettingsWindowCreated() {
  QPointer<SettingsWindow> self(this);
  filling_ = true;
  const std::string playerName = G().session.connection.loginParams.playerName;
  setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::fromStdString(playerName));

  const StepEnded ended = [self] { return Ended(self); };
  // Each filler is false only when `ended` held after its wait.
  const auto stop = [self] {
    CloseAsEnded(self);
    return false;
  };
  FillMissionTownBoxes(controls_);
  if (!FillExpTreePartnerBoxes(controls_, ended)) return stop();
  FillFormationRoleBoxes(controls_);
  FillMaterialSetBox(controls_);

  fields_.LoadAll(G().session.settings);
  // No wait here: the mission list asks the server only when passed-only is
  // ticked, and the window opens with it unticked.
  if (!LoadMissionBoxes(controls_, ended)) return stop();
  OnMerchantGroupListCheckStateChanged(controls_);
  // Last, so a plan "1" built here does not tick the list's first item.
  if (!BuildDefaultFormationPlan(G().session, ended)) return stop();
  filling_ = false;
  ready_ = true;
  return true;
}

bool SettingsWindow::Ended(const QPointer<SettingsWindow>& window) {
  return !window || SessionWatch(window->generation_).Ended();
}

void SettingsWindow::CloseAsEnded(const QPointer<SettingsWindow>& window) {
  if (!window) return;
  // The program ends: nothing more to show or say.
  if (IsQuitting()) {
    window->close();
    return;
  }
  // A new login took over: what is left would read, ask for and build the
  // new account's settings in a window that names the old one.
  if (window->ready_) {
    SessionStillOurs(window, window->generation_);
    return;
  }
  // Still opening: the user has not seen the window, so nothing of theirs
  // was lost; only the account changed.
  CurrentDialogs().Message(window->parentWidget(), "提示", kSessionReplacedWhileOpeningMessage, DialogIcon::Warning);
  if (window) window->close();
}

void SettingsWindow::RunWaiting(bool (*editor)(const SettingsWindowControls&, const StepEnded&)) {
  setEnabled(false);
  // The user may close the window while the editor waits: it runs from the
  // event loop, so the control whose signal asked for it is not destroyed
  // under its own signal.
  PostUnlessGone(this, [editor](SettingsWindow& window) {
    const QPointer<SettingsWindow> self(&window);
    // Nothing is asked of the server for an account that is no longer the
    // one logged in, and nothing it answered is offered to the user then.
    if (Ended(self)) {
      CloseAsEnded(self);
      return;
    }
    // The editor may outlive the window: it gets its own copy of the
    // controls, and asks after its wait whether the window is still there.
    const SettingsWindowControls controls = window.controls_;
    if (!editor(controls, [self] { return Ended(self); })) {
      CloseAsEnded(self);
      return;
    }
    if (self) self->setEnabled(true);
  });
}

void SettingsWindow::OnSettingsOkButtonClicked() {
  if (!ready_ || !SessionStillOurs(this, generation_)) return;
  QPointer<SettingsWindow> self(this);
  SessionContext& session = G().session;
  AutoPlaySettings& settings = session.settings;
  fields_.StoreAll(settings);

  // Refuse exactly what switching would pass over, so the warning never
  // lets through a default plan that would not be put up.
  if (settings.autoFormation &&
      !FormationPlanUsable(settings.formationPlans.Get(std::to_string(kDefaultFormationPlan)))) {
    CurrentDialogs().Message(this, "警告", "请设置默认阵型", DialogIcon::Warning);
    return;
  }
  if (!SaveAccountSettings(session)) {
    CurrentDialogs().Message(this, "警告",
                             "设置已生效，但没能写入设置文件，下次登录时会丢失：\n" + settings.iniPath +
                                 "\n请检查磁盘空间和文件夹权限后再按“确定”。",
                             DialogIcon::Warning);
    return;
  }
  CurrentDialogs().Message(this, "提示", "保存完成！", DialogIcon::Information);
  if (self) close();
}

void SettingsWindow::OnSettingsCancelButtonClicked() { close(); }

void ShowSettingsWindow(QWidget* owner) {
  if (!AccountSettingsReady(owner)) return;
  if (g_settingsWindow) {
    // Still filling its lists: it shows itself when done.
    if (g_settingsWindow->IsReady()) RaiseToolWindow(g_settingsWindow);
    return;
  }
  auto* window = new SettingsWindow(owner);
  g_settingsWindow = window;
  if (window->OnSettingsWindowCreated()) window->show();
}

SettingsWindow* TheSettingsWindow() { return g_settingsWindow.data(); }

}  // namespace yz
