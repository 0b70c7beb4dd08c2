/*
 * Records role-training values from the training module's replies in the run state: a saved result
 * and the panel's current values go to trainedValues and are logged, while a successful training
 * roll's values go to proposedTrainingValues. The three values are always read together by
 * ThreeValues, which yields nothing unless all three read as numbers, so a partial triple never
 * overwrites a stored one. A successful save or roll sets runState.lastActionOk to 1; no handler
 * here clears it.
 */
#include "features/inventory/training/training.h"

#include <array>
#include <cstdint>
#include <string>

#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The triple is in the order 武力, 绝技, 法术, as StoreTrained logs it.
constexpr std::size_t kTrainedCount = 3;
constexpr std::size_t kModifyMinValues = 2;
// The save reply holds its status at element 0 and, at element 1, a list whose first entry holds
// the saved values.
constexpr std::size_t kModifyListElement = 1;
constexpr std::size_t kPanelMinValues = 9;
// The panel reply's current values are the first entry of the list at element 8, so it needs nine
// values.
constexpr std::size_t kPanelListElement = 8;
constexpr std::size_t kTrainingMinValues = 4;
// The roll reply holds its status at element 0 and the proposed values at elements 1 to 3, hence
// at least four values.
constexpr std::size_t kProposedFirstElement = 1;

constexpr ActionRow kTrainingActions[] = {
    {"modify_role_data", OnTrainingModifyRoleData},
    {"panel_show", OnTrainingPanelShow},
    {"training", OnTrainingTraining},
};

// The three values from `first` on, when all three read as numbers.
std::optional<std::array<int32_t, kTrainedCount>> ThreeValues(const Json& values, std::size_t first) {
  std::array<int32_t, kTrainedCount> read{};
  for (std::size_t k = 0; k < kTrainedCount; ++k) {
    const Json value = values.At(first + k);
    // Reading stops at the first value that is not a number, so nothing is stored for that reply.
    if (!ReadsAsNumber(value)) return std::nullopt;
    read[k] = value.AsInt32();
  }
  return read;
}

void StoreTrained(SessionContext& session, const std::array<int32_t, kTrainedCount>& values) {
  session.runState.trainedValues = values;
  AppendLog(session, "[培养]武力:" + std::to_string(values[0]) + ";绝技:" + std::to_string(values[1]) +
                         ";法术:" + std::to_string(values[2]) + ";");
}

}  // namespace

void OnTrainingModifyRoleData(SessionContext& session, const Json& body) {
  if (body.Size() < kModifyMinValues || !ReadsAsNumber(body.At(0))) return;
  const Json status = body.At(0);
  if (!StatusIs(status, "Training.SUCCEED")) {
    AppendLog(session, "[培养]保存培养失败" + StatusNumberText(status));
    return;
  }
  // The saved values come as the first entry of a list; a success without
  // them stores nothing but still counts.
  const Json saved = body.At(kModifyListElement).At(0);
  // A saved entry shorter than three skips storing but still reaches lastActionOk; a full entry
  // with a value that is not a number returns before it.
  if (saved.Size() >= kTrainedCount) {
    const std::optional<std::array<int32_t, kTrainedCount>> values = ThreeValues(saved, 0);
    if (!values) return;
    StoreTrained(session, *values);
  }
  session.runState.lastActionOk = 1;
}

void OnTrainingPanelShow(SessionContext& session, const Json& body) {
  if (body.Size() < kPanelMinValues) return;
  const Json current = body.At(kPanelListElement).At(0);
  // A panel without three current values is ignored without a log line.
  if (current.Size() < kTrainedCount) return;
  if (const std::optional<std::array<int32_t, kTrainedCount>> values = ThreeValues(current, 0)) {
    StoreTrained(session, *values);
  }
}

void OnTrainingTraining(SessionContext& session, const Json& body) {
  if (body.Size() < kTrainingMinValues || !ReadsAsNumber(body.At(0))) return;
  const Json status = body.At(0);
  // Statuses other than SUCCEED and FAILED are neither logged nor marked as a success.
  if (StatusIs(status, "Training.SUCCEED")) {
    const std::optional<std::array<int32_t, kTrainedCount>> values = ThreeValues(body, kProposedFirstElement);
    if (!values) return;
    // The proposal is neither logged nor copied to trainedValues; only a later save reply stores
    // trained values.
    session.runState.proposedTrainingValues = *values;
    session.runState.lastActionOk = 1;
  } else if (StatusIs(status, "Training.FAILED")) {
    AppendLog(session, "[培养]培养失败" + StatusNumberText(status));
  }
}

void DispatchTrainingReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kTrainingActions, session, actionName, body);
}

void RegisterTraining() { RegisterReplyDispatcher("Mod_Training_Base", DispatchTrainingReply); }

}  // namespace yz
