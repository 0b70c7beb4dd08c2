#include "engine/settings_window/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>

#include "engine/account_settings.h"
#include "engine/settings_window/form_binding.h"
#include "engine/settings_window/form_builder.h"
#include "engine/settings_window/formation_editor.h"
#include "engine/settings_window/list_fillers.h"
#include "engine/settings_window/material_list.h"
#include "engine/settings_window/merchant_groups.h"
#include "engine/settings_window/settings_controls.h"
#include "engine/settings_window/tool_window.h"
#include "engine/settings_window/travel_priority.h"
#include "platform/dialogs.h"
#include "session/globals.h"

namespace yz {
namespace {

QPointer<SettingsWindow> g_settingsWindow;

}  // namespace

SettingsWindow::SettingsWindow(QWidget* owner) : QWidget(owner), generation_(G().sessionGeneration) {
  SetUpToolWindow(this, "SettingsWindow", "游戏挂机设置", 456, 446);

  const FormTable& table = SettingsControls();
  const std::vector<QWidget*> groups = BuildFormGroups(table, this);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("SettingsTabs"));
  std::vector<QVBoxLayout*> pages;
  for (const char* title : kSettingsPages) {
    auto* page = new QWidget(tabs);
    pages.push_back(new QVBoxLayout(page));
    tabs->addTab(page, QString::fromUtf8(title));
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int page = table.groups[g].page;
    if (page == kBelowTabs) {
      layout->addWidget(groups[g]);
    } else {
      pages[static_cast<std::size_t>(page)]->addWidget(groups[g]);
    }
  }
  for (QVBoxLayout* page : pages) page->addStretch(1);
  for (const char* name : {"OkButton", "CancelButton"}) FormControl<QPushButton>(this, name)->setMinimumSize(80, 40);
  ConnectEditors();
}

void SettingsWindow::ConnectEditors() {
  connect(FormControl<QPushButton>(this, "OkButton"), &QPushButton::clicked, this,
          [this] { OnSettingsOkButtonClicked(); });
  connect(FormControl<QPushButton>(this, "CancelButton"), &QPushButton::clicked, this,
          [this] { OnSettingsCancelButtonClicked(); });

  // Combo boxes react to "activated", which only the user raises; lists
  // raise their signals for the window's own fills too, so those wait for
  // the fill to end.
  for (int box = 1; box <= kFormationPositions; ++box) {
    connect(NumberedFormControl<QComboBox>(this, "FormationRoleBox", box), &QComboBox::activated, this,
            [this, box] { ClearDuplicateFormationRole(this, box); });
  }
  for (int box = 1; box <= 4; ++box) {
    connect(NumberedFormControl<QComboBox>(this, "TravelPriorityBox", box), &QComboBox::activated, this,
            [this, box] { OnTravelPriorityBoxItemSelected(this, box); });
  }
  connect(FormControl<QListWidget>(this, "FormationList"), &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnFormationListItemSelected(this);
  });
  connect(FormControl<QPushButton>(this, "SaveFormationButton"), &QPushButton::clicked, this, [this] {
    if (SessionStillOurs(this, generation_)) OnSaveFormationButtonClicked(this, G().session);
  });
  connect(FormControl<QListWidget>(this, "MerchantGroupList"), &QListWidget::itemChanged, this, [this] {
    if (!filling_) OnMerchantGroupListCheckStateChanged(this);
  });
  connect(FormControl<QComboBox>(this, "MainTownBox"), &QComboBox::activated, this,
          [this] { RunWaiting(&OnMainTownBoxItemSelected); });
  connect(FormControl<QCheckBox>(this, "PassedOnlyCheck"), &QCheckBox::clicked, this,
          [this] { RunWaiting(&OnMainTownBoxItemSelected); });
  connect(FormControl<QPushButton>(this, "AddMaterialButton"), &QPushButton::clicked, this,
          [this] { OnAddMaterialButtonClicked(this); });
  connect(FormControl<QPushButton>(this, "ModifyMaterialButton"), &QPushButton::clicked, this,
          [this] { OnModifyMaterialButtonClicked(this); });
  connect(FormControl<QPushButton>(this, "DeleteMaterialButton"), &QPushButton::clicked, this,
          [this] { OnDeleteMaterialButtonClicked(this); });
}

bool SettingsWindow::OnSettingsWindowCreated() {
  QPointer<SettingsWindow> self(this);
  filling_ = true;
  const std::string playerName = G().session.connection.loginParams.playerName;
  setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::fromStdString(playerName));

  FillMissionTownBoxes(this);
  if (!FillExpTreePartnerBoxes(this)) return false;
  FillFormationRoleBoxes(this);
  FillMaterialSetBox(this);

  const FormTable& table = SettingsControls();
  for (const ControlRow& row : table.rows) LoadControl(this, table, row, G().session.settings);
  if (!LoadMissionBoxes(this)) return false;
  OnMerchantGroupListCheckStateChanged(this);
  // Last, so a plan "1" built here does not tick the list's first item.
  BuildDefaultFormationPlan(G().session);
  if (!self) return false;
  filling_ = false;
  ready_ = true;
  return true;
}

void SettingsWindow::RunWaiting(bool (*editor)(QWidget*)) {
  setEnabled(false);
  if (editor(this)) setEnabled(true);
}

void SettingsWindow::OnSettingsOkButtonClicked() {
  if (!ready_ || !SessionStillOurs(this, generation_)) return;
  QPointer<SettingsWindow> self(this);
  SessionContext& session = G().session;
  AutoPlaySettings& settings = session.settings;
  const FormTable& table = SettingsControls();
  for (const ControlRow& row : table.rows) StoreControl(this, table, row, settings);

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
