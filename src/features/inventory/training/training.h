#pragma once
// Role training (培养): the training module's replies record the three
// trained values (武力, 绝技, 法术) and the last proposal in the run state.
// The program sends no training request of its own.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Reply dispatcher of Mod_Training_Base and its handlers.
void DispatchTrainingReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnTrainingModifyRoleData(SessionContext& session, const Json& body);
void OnTrainingPanelShow(SessionContext& session, const Json& body);
void OnTrainingTraining(SessionContext& session, const Json& body);

// Registers the dispatcher.
void RegisterTraining();

}  // namespace yz
