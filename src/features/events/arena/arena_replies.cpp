// The arena's replies: the panel with its opponents and the player's
// defeats by each, and the outcome of a challenge.

#include <charconv>
#include <iterator>
#include <string>
#include <system_error>

#include "features/events/arena/arena.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr ActionRow kSuperSportActions[] = {
    {"open_super_sport", OnSuperSportOpenSuperSport},
    {"start_challenge", OnSuperSportStartChallenge},
};

constexpr std::size_t kPanelValues = 13;
constexpr std::size_t kOpponentsValue = 12;
constexpr std::size_t kHistoryValue = 13;
// An opponent entry: rank, player id, a byte, level, name and two values.
constexpr std::size_t kOpponentValues = 7;
constexpr NumberColumn<ArenaOpponent> kOpponentNumbers[] = {
    {0, &ArenaOpponent::rank},
    {1, &ArenaOpponent::playerId},
    {3, &ArenaOpponent::level},
};
constexpr TextColumn<ArenaOpponent> kOpponentTexts[] = {{4, &ArenaOpponent::name}};
constexpr EntryLayout<ArenaOpponent> kOpponentLayout{kOpponentNumbers, kOpponentTexts};
// A history entry names the challenger at 3, the challenged at 5 and the
// winner at 7.
constexpr std::size_t kHistoryValues = 12;
constexpr std::size_t kChallengerValue = 3;
constexpr std::size_t kChallengedValue = 5;
constexpr std::size_t kWinnerValue = 7;
// A challenge that gains no more fame than this was lost.
constexpr int64_t kLostFame = 5;

// A real as plain decimal digits, never with an exponent, and with as few
// digits as read back as the same value: 5.5 is "5.5", 1e20 is
// "100000000000000000000", 1e-7 is "0.0000001".
std::string DecimalText(double value) {
  // Room for the longest such text: a sign and 309 whole digits, or the 327
  // characters of the smallest negative real.
  char text[400];
  const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed);
  if (written.ec != std::errc()) return std::to_string(value);
  return std::string(text, written.ptr);
}

// A gain as the log shows it: the number as it came, a real with its
// fraction ("5.5"), a whole number without one.
std::string GainText(const Json& gain) {
  if (!gain.IsDouble()) return std::to_string(gain.AsInt64());
  return DecimalText(gain.AsDouble());
}

// held + gain, added as reals and truncated toward zero; a sum beyond the
// 64-bit range stops at its end.
int64_t AddGain(int64_t held, const Json& gain) { return TruncateToInt64(static_cast<double>(held) + gain.AsDouble()); }

void CountLosses(std::vector<ArenaOpponent>& opponents, const Json& history, int32_t playerId) {
  for (std::size_t i = 0; i < history.Size(); ++i) {
    const Json entry = history.At(i);
    if (entry.Size() != kHistoryValues || !ReplyNumberIs(entry.At(kChallengerValue), playerId)) continue;
    for (ArenaOpponent& opponent : opponents) {
      if (ReplyNumberIs(entry.At(kChallengedValue), opponent.playerId) &&
          ReplyNumberIs(entry.At(kWinnerValue), opponent.playerId)) {
        ++opponent.losses;
      }
    }
  }
}

}  // namespace

void OnSuperSportOpenSuperSport(SessionContext& session, const Json& body) {
  if (body.Size() < kPanelValues || !PositionsReadAsNumbers(body, {0, 2, 4, 11})) return;
  session.player.rank = body.At(0).AsInt32();
  session.player.fame = body.At(2).AsInt32();
  session.counters.challengeCount = body.At(4).AsInt32();
  session.countdowns[arenaCountdown] = body.At(11).AsInt32();

  std::vector<ArenaOpponent> opponents;
  const Json entries = body.At(kOpponentsValue);
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    // An entry that is not laid out as an opponent is no one to challenge.
    if (entry.Size() != kOpponentValues || !entry.At(4).IsString() || !EntryFits(entry, kOpponentLayout)) continue;
    ArenaOpponent opponent;
    FillRecord(opponent, entry, kOpponentLayout);
    if (opponent.level >= 1) opponents.push_back(opponent);
  }
  CountLosses(opponents, body.At(kHistoryValue), session.player.playerId);
  session.arenaOpponents = std::move(opponents);
}

void OnSuperSportStartChallenge(SessionContext& session, const Json& body) {
  if (body.Size() < 3 || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  session.counters.challengeCount = body.At(1).AsInt32();
  session.countdowns[arenaCountdown] = body.At(2).AsInt32();
  const Json status = body.At(0);
  if (StatusIs(status, "SuperSport.SUCCESS")) {
    // The gains as they come, reals too: 5.5 fame is a win.
    const Json gains = body.At(3).At(0);
    const Json fame = gains.At(0);
    const Json coins = gains.At(1);
    if (!ReadsAsNumber(fame) || !ReadsAsNumber(coins)) return;
    session.player.fame = Low32(AddGain(session.player.fame, fame));
    session.player.coins = AddGain(session.player.coins, coins);
    const std::string outcome = ReplyNumberAtMost(fame, kLostFame) ? "[竞技]竞技失败,声望+" : "[竞技]竞技胜利,声望+";
    AppendLog(session, outcome + GainText(fame) + ";铜钱+" + GainText(coins) + ";");
  } else if (StatusIs(status, "SuperSport.INVALID_RANKING")) {
    AppendLog(session, "[竞技]无法竞技,无效排名");
  } else {
    AppendLog(session, "[竞技]无法竞技" + StatusNumberText(status));
  }
}

void DispatchSuperSportReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kSuperSportActions, session, actionName, body);
}

}  // namespace yz
