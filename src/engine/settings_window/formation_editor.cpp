/*
 * Keeps the formation plans in the settings in step with the formation window. Each plan is stored
 * under its number and is an array of an enabled flag, the formation id, then one role per
 * position. Selecting a list row shows its plan in the numbered role boxes. The save button writes
 * those boxes back as that row's plan. The list's ticks load from, and store into, element 0 of
 * each plan. A default plan can also be built from the formation in force.
 */
#include "engine/settings_window/formation_editor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>

#include <algorithm>
#include <string>

#include "engine/settings_window/editor_requests.h"
#include "engine/settings_window/form_builder.h"
#include "platform/dialogs.h"
#include "session/globals.h"

namespace yz {
namespace {

QComboBox* RoleBox(QWidget* window, int position) {
  return NumberedFormControl<QComboBox>(window, "FormationRoleBox", position);
}

// Plans are keyed by their number as text, so plan 3 is the entry under the key "3".
Json Plan(const Json& plans, int plan) { return plans.Get(std::to_string(plan)); }

// The formation id a saved plan carries: its own when it had one, else the
// formation in force. The window has no control for it.
Json FormationIdFor(const Json& earlier, const SessionContext& session) {
  if (earlier.IsArray() && earlier.Size() >= kPlanElements) return Json::FromInt(earlier.At(1).AsInt32());
  return Json::FromInt(session.runState.liveFormation.Get(kLiveFormationInForce).AsInt32());
}

}  // namespace

// A plan that is not an array, or is shorter than kPlanElements, counts as absent for showing and
// ticking.
bool PlanHasAllElements(const Json& plans, int plan) {
  const Json entry = Plan(plans, plan);
  return entry.IsArray() && entry.Size() >= kPlanElements;
}

void ShowPlanTicks(QListWidget* list, const Json& plans) {
  for (int k = 1; k <= list->count(); ++k) {
    // An item whose plan is incomplete keeps the check state it already had.
    if (!PlanHasAllElements(plans, k)) continue;
    const Json enabled = Plan(plans, k).At(0);
    list->item(k - 1)->setCheckState(enabled.IsBool() && enabled.AsBool() ? Qt::Checked : Qt::Unchecked);
  }
}

void StorePlanTicks(const QListWidget* list, Json& plans) {
  for (int k = 1; k <= list->count(); ++k) {
    Json plan = Plan(plans, k);
    // Only an array entry takes the tick; entries of any other shape are passed over.
    if (plan.IsArray()) plan.Put(0, Json::FromBool(list->item(k - 1)->checkState() == Qt::Checked));
  }
}

void OnFormationListItemSelected(QWidget* window) {
  const QListWidget* list = FormControl<QListWidget>(window, "FormationList");
  const int row = list->currentRow();
  // With no row selected, the group title and the role boxes stay as they are.
  if (row < 0) return;
  FormControl<QGroupBox>(window, "FormationGroup")->setTitle(list->item(row)->text() + QStringLiteral("的布阵"));
  const Json plans = G().session.settings.formationPlans;
  if (!PlanHasAllElements(plans, row + 1)) return;
  const Json plan = Plan(plans, row + 1);
  // Position i reads element i + 1, past the flag and the formation id, so position 1 reads
  // element 2. A box with no item carrying that role keeps its current selection.
  for (int i = 1; i <= kFormationPositions; ++i) {
    SelectComboItemByValue(plan.At(static_cast<std::size_t>(i) + 1).AsInt32(), RoleBox(window, i));
  }
}

bool OnSaveFormationButtonClicked(QWidget* window, SessionContext& session) {
  const QListWidget* list = FormControl<QListWidget>(window, "FormationList");
  const int row = list->currentRow();
  if (row < 0) {
    CurrentDialogs().Message(window, "提示", "左边选择需要修改的项目", DialogIcon::Warning);
    return false;
  }
  AutoPlaySettings& settings = session.settings;
  if (!settings.formationPlans.IsObject()) settings.formationPlans = Json::Object();
  const std::string key = std::to_string(row + 1);
  const Json earlier = settings.formationPlans.Get(key);

  // The element order must match what the selection handler and ShowPlanTicks read: flag,
  // formation id, then the roles.
  Json plan = Json::Array();
  plan.Append(Json::FromBool(list->item(row)->checkState() == Qt::Checked));
  plan.Append(FormationIdFor(earlier, session));
  // SelectedComboValue gives -1 when nothing is selected, and max turns that into 0 as well.
  for (int i = 1; i <= kFormationPositions; ++i) {
    // "--" carries 0: the position is to be emptied.
    plan.Append(Json::FromInt(std::max(0, SelectedComboValue(RoleBox(window, i)))));
  }
  // The skill has no control that names it by id; keep the one planned.
  if (earlier.IsArray() && earlier.Size() > kPlanSkillElement) plan.Append(earlier.At(kPlanSkillElement));
  settings.formationPlans.Set(key, plan);
  return true;
}

void ClearDuplicateFormationRole(QWidget* window, int box) {
  const int selected = RoleBox(window, box)->currentIndex();
  // Index 0 is the empty choice and -1 is no choice; neither can clash with another box.
  if (selected <= 0) return;
  for (int other = 1; other <= kFormationPositions; ++other) {
    if (other == box) continue;
    QComboBox* otherBox = RoleBox(window, other);
    // Boxes are compared by position, not by value, and only the first other match is reset. For
    // example, picking index 5 in box 3 while box 1 shows index 5 sets box 1 to index 0.
    if (otherBox->currentIndex() == selected) {
      otherBox->setCurrentIndex(0);
      return;
    }
  }
}

void BuildDefaultFormationPlan(SessionContext& session) {
  // A default plan that is already usable is never overwritten.
  if (FormationPlanUsable(Plan(session.settings.formationPlans, kDefaultFormationPlan))) return;
  if (!session.runState.liveFormation.Has(kLiveFormationInForce)) {
    const uint64_t generation = G().sessionGeneration;
    TheEditorRequests().superDeployList(session);
    // A login during the wait brought another account: its plans are not
    // this window's to fill.
    if (G().sessionGeneration != generation) return;
  }
  // Read again after the wait: the reply replaces the formation.
  const Json live = session.runState.liveFormation;
  const int32_t formationId = live.Get(kLiveFormationInForce).AsInt32();
  const Json formation = live.Get(std::to_string(formationId));
  Json plan = Json::Array();
  plan.Append(Json::FromBool(true));
  plan.Append(Json::FromInt(formationId));
  bool anyRole = false;
  for (int i = 1; i <= kFormationPositions; ++i) {
    // Each position's entry in the live formation carries its role at element 1.
    const int32_t role = formation.Get(std::to_string(i)).At(1).AsInt32();
    anyRole = anyRole || role > 0;
    plan.Append(Json::FromInt(role));
  }
  // When no position holds a role above 0, the settings are left untouched, so no empty default
  // plan is stored.
  if (!anyRole) return;
  AutoPlaySettings& settings = session.settings;
  if (!settings.formationPlans.IsObject()) settings.formationPlans = Json::Object();
  settings.formationPlans.Set(std::to_string(kDefaultFormationPlan), plan);
}

}  // namespace yz
