// Placeholders for the session's request builders until the request engine
// lands; that change replaces this file. Until then nothing is sent and
// every builder reports that it could not send.

#include "session/requests.h"

namespace yz {

int RequestPlayerGetPlayerWarCdTime(SessionContext&, std::optional<int32_t>) { return 0; }
int RequestPlayerServerTime(SessionContext&) { return 0; }
int RequestPlayerGetPlayerInfo(SessionContext&) { return 0; }
int RequestPlayerGetGameAssistantInfo(SessionContext&) { return 0; }
int RequestPlayerGetPracticeData(SessionContext&) { return 0; }
int RequestFactionJoinEat(SessionContext&) { return 0; }
int RequestTownEnterTown(SessionContext&, int32_t) { return 0; }
int RequestTownMoveTo(SessionContext&, int32_t, int32_t, int32_t, int32_t) { return 0; }
int RequestRoleGetRoleList(SessionContext&, std::optional<int32_t>) { return 0; }
int RequestResearchResearchList(SessionContext&, std::optional<int32_t>) { return 0; }

}  // namespace yz
