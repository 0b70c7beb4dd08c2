// The tower's replies: the tower's state, the outcomes of reset and of the
// automatic and quick climbs, and each challenge's result.

#include <cstdint>
#include <optional>
#include <string>

#include "features/events/tower/tower.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The table DispatchTowerReply hands to DispatchByAction, pairing each tower action name with the
// handler for its reply.
constexpr ActionRow kTowerActions[] = {
    {"get_tower_info", OnTowerGetTowerInfo},    {"quickly_auto_challenge", OnTowerQuicklyAutoChallenge},
    {"reset_layer", OnTowerResetLayer},         {"start_auto_challenge", OnTowerStartAutoChallenge},
    {"start_challenge", OnTowerStartChallenge},
};

// Only the success status has a text here, so LogClimb logs the failure text it is given for every
// other status.
constexpr StatusText kQuickClimb[] = {{"Tower.SUCCESS", "[六道]快速爬成功"}};
constexpr StatusText kAutoClimb[] = {{"Tower.SUCCESS", "[六道]自动爬成功"}};

// The fewest values each reply must hold before its handler reads any of them. A shorter reply is
// dropped without a log.
constexpr std::size_t kInfoValues = 7;
constexpr std::size_t kResetValues = 4;
constexpr std::size_t kChallengeValues = 9;
// The position of the fight outcome in a challenge reply, inside the nine values that
// kChallengeValues requires.
constexpr std::size_t kOutcomeValue = 7;

// A body with no leading status logs nothing. Otherwise the success table picks the text, and an
// unmatched status logs the failure text.
void LogClimb(SessionContext& session, const Json& body, std::span<const StatusText> success, const char* failure) {
  if (const std::optional<Json> status = LeadingStatus(body)) {
    AppendLog(session, TextForStatus(success, *status).value_or(failure));
  }
}

}  // namespace

void OnTowerGetTowerInfo(SessionContext& session, const Json& body) {
  // All seven positions are checked before any field is written, so a short or malformed reply
  // leaves the whole tower state as it was.
  if (body.Size() < kInfoValues || !PositionsReadAsNumbers(body, {0, 1, 2, 3, 4, 5, 6})) return;
  TowerState& tower = session.towerState;
  tower.infoValue0 = body.At(0).AsInt32();
  tower.challengesLeft = body.At(1).AsInt32();
  // The layer after the last one done, in the field's 32 bits: the sum
  // wraps there rather than overflowing.
  tower.nextLayer = static_cast<int32_t>(static_cast<uint32_t>(body.At(2).AsInt32()) + 1u);
  tower.infoValue3 = body.At(3).AsInt32();
  tower.refreshesLeft = body.At(4).AsInt32();
  tower.refreshBlock = body.At(5).AsInt32();
  tower.infoValue6 = body.At(6).AsInt32();
}

void OnTowerQuicklyAutoChallenge(SessionContext& session, const Json& body) {
  LogClimb(session, body, kQuickClimb, "[六道]快速爬失败");
}

void OnTowerStartAutoChallenge(SessionContext& session, const Json& body) {
  LogClimb(session, body, kAutoClimb, "[六道]自动爬失败");
}

void OnTowerResetLayer(SessionContext& session, const Json& body) {
  // Only the status is checked before the failure branch, so a refused reset logs its failure even
  // when positions 1..3 are not numbers.
  if (body.Size() < kResetValues || !ReadsAsNumber(body.At(0))) return;
  if (!StatusIs(body.At(0), "Tower.SUCCESS")) {
    AppendLog(session, "[六道]刷新失败");
    return;
  }
  // A success whose values are not numbers changes nothing and logs nothing. It does not log a
  // success it cannot record.
  if (!PositionsReadAsNumbers(body, {1, 2, 3})) return;
  TowerState& tower = session.towerState;
  // The same three fields that the info reply fills from its positions 4..6, so a reset brings
  // them up to date without asking for the info again.
  tower.refreshesLeft = body.At(1).AsInt32();
  tower.refreshBlock = body.At(2).AsInt32();
  tower.infoValue6 = body.At(3).AsInt32();
  AppendLog(session, "[六道]刷新成功");
}

void OnTowerStartChallenge(SessionContext& session, const Json& body) {
  if (body.Size() < kChallengeValues || !ReadsAsNumber(body.At(0))) return;
  const Json status = body.At(0);
  if (StatusIs(status, "Tower.SUCCESS")) {
    if (!ReadsAsNumber(body.At(kOutcomeValue))) return;
    // The fight took place: anything but 1 is a defeat.
    if (ReplyNumberIs(body.At(kOutcomeValue), 1)) {
      AppendLog(session, "[六道]挑战胜利");
      // A win clears the count and each defeat adds one, so defeatCount is the number of defeats
      // in a row since the last win.
      session.towerState.defeatCount = 0;
    } else {
      AppendLog(session, "[六道]挑战战败");
      ++session.towerState.defeatCount;
    }
  } else if (StatusIs(status, "Tower.FAILED")) {
    AppendLog(session, "[六道]挑战失败");
  } else {
    // Statuses other than success and FAILED log the failure text with the status's number
    // appended.
    AppendLog(session, "[六道]挑战失败" + StatusNumberText(status));
  }
}

void DispatchTowerReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kTowerActions, session, actionName, body);
}

}  // namespace yz
