#include "engine/settings_window/formation_panel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

#include "engine/settings_window/formation_plans.h"
#include "engine/settings_window/settings_window.h"
#include "platform/dialogs.h"
#include "session/globals.h"

namespace yz {
namespace {

// A role box is never narrower than this many characters of a role's name.
constexpr int kRoleBoxCharacters = 5;

}  // namespace

void ShowPlanTicks(QListWidget* list, const Json& plans) {
  for (int k = 1; k <= list->count(); ++k) {
    if (!PlanHasAllElements(plans, k)) continue;
    const Json enabled = FormationPlan(plans, k).At(0);
    list->item(k - 1)->setCheckState(enabled.IsBool() && enabled.AsBool() ? Qt::Checked : Qt::Unchecked);
  }
}

void StorePlanTicks(const QListWidget* list, Json& plans) {
  for (int k = 1; k <= list->count(); ++k) {
    Json plan = FormationPlan(plans, k);
    if (plan.IsArray()) plan.Put(0, Json::FromBool(list->item(k - 1)->checkState() == Qt::Checked));
  }
}

void LayOutFormationPage(const SettingsWindowControls& controls) {
  // The list is as wide as its longest plan name, so the grid gets the rest.
  QListWidget* list = controls.formationList;
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setFixedWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                      list->verticalScrollBar()->sizeHint().width());
  // The three columns of role boxes share the width that is left instead of
  // each growing to the longest role name, which pushed the front row out of
  // the page; a box's list still shows the names whole.
  for (QComboBox* box : controls.formationRoleBoxes) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(kRoleBoxCharacters);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QAbstractItemView* view = box->view();
    view->setTextElideMode(Qt::ElideNone);
    QObject::connect(box->model(), &QAbstractItemModel::rowsInserted, box, [view] {
      view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() +
                            view->verticalScrollBar()->sizeHint().width());
    });
  }
}

void OnFormationListItemSelected(const SettingsWindowControls& controls) {
  const int row = controls.formationList->currentRow();
  if (row < 0) return;
  controls.formationGroup->setTitle(controls.formationList->item(row)->text() + QStringLiteral("的布阵"));
  const Json plans = G().session.settings.formationPlans;
  if (!PlanHasAllElements(plans, row + 1)) return;
  const Json plan = FormationPlan(plans, row + 1);
  for (int i = 1; i <= kFormationPositions; ++i) {
    SelectComboItemByValue(plan.At(static_cast<std::size_t>(i) + 1).AsInt32(), controls.formationRoleBoxes[i - 1]);
  }
}

bool OnSaveFormationButtonClicked(QWidget* window, const SettingsWindowControls& controls, SessionContext& session) {
  const int row = controls.formationList->currentRow();
  if (row < 0) {
    CurrentDialogs().Message(window, "提示", "左边选择需要修改的项目", DialogIcon::Warning);
    return false;
  }
  std::array<int32_t, kFormationPositions> roles{};
  // "--" carries 0: the position is to be emptied.
  for (int i = 0; i < kFormationPositions; ++i)
    roles[i] = std::max(0, SelectedComboValue(controls.formationRoleBoxes[i]));
  StoreFormationPlan(session, row + 1, controls.formationList->item(row)->checkState() == Qt::Checked, roles);
  return true;
}

void ClearDuplicateFormationRole(const SettingsWindowControls& controls, int box) {
  const int selected = controls.formationRoleBoxes[box - 1]->currentIndex();
  if (selected <= 0) return;
  for (int other = 1; other <= kFormationPositions; ++other) {
    if (other == box) continue;
    QComboBox* otherBox = controls.formationRoleBoxes[other - 1];
    if (otherBox->currentIndex() == selected) {
      otherBox->setCurrentIndex(0);
      return;
    }
  }
}

}  // namespace yz
