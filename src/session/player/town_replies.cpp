// Replies of the town module: the player's own position, whether entering
// succeeded, and whether the player is practising.

#include "session/player/player_handlers.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The entering reply names every player who enters the town; the fields
// below are those of the player's own entry.
constexpr std::size_t kEnterTownMinValues = 30;
constexpr std::size_t kEnterNamePosition = 7;
constexpr std::size_t kEnterStatePosition = 15;
constexpr int64_t kNotPractisingState = 5;
const FieldRow kEnterTownPositionRows[] = {
    {8, ReadRule::Short, &PlayerRecord::positionX},
    {9, ReadRule::Short, &PlayerRecord::positionY},
};

// Player id, then the current position and the destination; the handler
// keeps the first pair.
constexpr std::size_t kMoveToMinValues = 5;
const FieldRow kMoveToPositionRows[] = {
    {1, ReadRule::Short, &PlayerRecord::positionX},
    {2, ReadRule::Short, &PlayerRecord::positionY},
};

}  // namespace

void OnTownEnterTown(SessionContext& session, const Json& body) {
  if (body.Size() < kEnterTownMinValues) return;
  const Json name = body.At(kEnterNamePosition);
  if (!name.IsString() || name.AsString() != session.player.nickname) return;
  if (!PositionsReadAsNumbers(body, {0, kEnterStatePosition}) || !RowsReadAsNumbers(body, kEnterTownPositionRows)) {
    return;
  }
  session.flags.practising = ReplyNumberIs(body.At(kEnterStatePosition), kNotPractisingState) ? 0 : 1;
  if (StatusIs(body.At(0), "Town.SUCCESS")) session.runState.lastActionOk = 1;
  StoreRows(session, body, kEnterTownPositionRows);
}

void OnTownMoveTo(SessionContext& session, const Json& body) {
  if (body.Size() < kMoveToMinValues || !RowsReadAsNumbers(body, kMoveToPositionRows)) return;
  if (!ReplyNumberIs(body.At(0), session.player.playerId)) return;
  StoreRows(session, body, kMoveToPositionRows);
}

void OnTownPlayerCount(SessionContext&, const Json&) {}
void OnTownTransportTo(SessionContext&, const Json&) {}

}  // namespace yz
