#pragma once
// Request builders of the session's own modules. Each sends one request,
// waits for its reply while the event loop keeps running, and returns 1
// once the packet went out (also when the wait ran out) and 0 when it could
// not be sent. The reply's outcome reaches the caller through the session.

#include <cstdint>
#include <optional>

namespace yz {

struct SessionContext;

// kind defaults to 13; recorded in RunState.warCdKind before sending.
int RequestPlayerGetPlayerWarCdTime(SessionContext& session, std::optional<int32_t> kind = std::nullopt);
int RequestPlayerServerTime(SessionContext& session);
int RequestPlayerGetPlayerInfo(SessionContext& session);
int RequestPlayerGetGameAssistantInfo(SessionContext& session);
int RequestPlayerGetPracticeData(SessionContext& session);
int RequestFactionJoinEat(SessionContext& session);
// Stores townId in PlayerRecord.townId once the packet went out.
int RequestTownEnterTown(SessionContext& session, int32_t townId);
// The current position first, the destination second.
int RequestTownMoveTo(SessionContext& session, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// playerId defaults to the logged-in player's own id.
int RequestRoleGetRoleList(SessionContext& session, std::optional<int32_t> playerId = std::nullopt);
// value defaults to 0.
int RequestResearchResearchList(SessionContext& session, std::optional<int32_t> value = std::nullopt);

}  // namespace yz
