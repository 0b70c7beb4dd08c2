/*
 * Hooks the quest module into the session: quest replies go to their dispatcher, RunQuests becomes
 * a routine, and the quest list is requested after login, ignoring the optional argument.
 */
#include "features/quests/quest/quest_module.h"
#include "features/quests/quest/quest_routine.h"
#include "session/registry.h"

namespace yz {

void RegisterQuests() {
  RegisterReplyDispatcher("Mod_Quest_Base", DispatchQuestReply);
  RegisterRoutine("RunQuests", RunQuests);
  RegisterPostLoginRequest("RequestQuestListPlayerQuest", [](SessionContext& session, std::optional<int32_t>) {
    RequestQuestListPlayerQuest(session);
  });
}

}  // namespace yz
