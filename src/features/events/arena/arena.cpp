// The arena routine and its request builders.

#include "features/events/arena/arena.h"

#include <algorithm>
#include <optional>

#include "engine/formation.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/registry.h"
#include "session/start_time.h"

namespace yz {
namespace {

// kSuperSportRequests is indexed by this enum, so the rows must keep its order.
enum class SuperSportRequest { Open, StartChallenge };
// In the order of SuperSportRequest.
constexpr RequestRow kSuperSportRequests[] = {
    {"Mod_SuperSport_Base", "open_super_sport", 3},
    {"Mod_SuperSport_Base", "start_challenge", 3},
};

// The formation plan switched to before each challenge.
constexpr int kFormationPlan = 8;
// Replaces a fail limit of 0 or below.
constexpr int32_t kDefaultFailLimit = 2;
// Any other mode value sorts by level and takes the lowest.
enum ArenaMode : int32_t { ByLevel = 1, ByPosition = 2 };

// For example, 5 challenges left with 2 kept back allows a challenge; with 5 kept back it does
// not.
bool ChallengeAvailable(const SessionContext& session) {
  const int32_t left = session.counters.challengeCount;
  return left > 0 && session.settings.arenaReserveCount < left;
}

// A blank opponent stands for a list no panel reply has filled; it is no
// one to challenge.
std::optional<ArenaOpponent> Challengeable(const ArenaOpponent& opponent, int32_t failLimit) {
  // With limit 2, an opponent who has beaten the player twice is skipped.
  if (opponent.level < 1 || opponent.losses >= failLimit) return std::nullopt;
  return opponent;
}

// The opponent the user's mode picks from the fresh panel; nullopt when
// there is none to challenge or the panel went away with the session.
std::optional<ArenaOpponent> PickOpponent(SessionContext& session, const SessionWatch& watch) {
  const AutoPlaySettings& settings = session.settings;
  const int32_t mode = settings.arenaMode;
  // Only the sorting mode checks the rank limit, and it does so before the panel is opened.
  if (mode != ByLevel && mode != ByPosition && session.player.rank < settings.arenaRankLimit) return std::nullopt;
  // The panel reply refills the opponents and the challenge count, so availability is checked
  // again after it.
  RequestSuperSportOpenSuperSport(session);
  if (watch.Ended() || !ChallengeAvailable(session)) return std::nullopt;
  std::vector<ArenaOpponent>& opponents = session.arenaOpponents;
  const int32_t failLimit = settings.arenaFailLimit;
  if (mode == ByLevel) {
    // The int64 sum cannot overflow; the scan runs from the end of the list. For example, level 60
    // with margin -5 takes the last challengeable opponent below 55.
    const int64_t below = int64_t{session.player.level} + settings.arenaLevelMargin;
    for (auto it = opponents.rbegin(); it != opponents.rend(); ++it) {
      if (it->level < below && Challengeable(*it, failLimit)) return *it;
    }
    return std::nullopt;
  }
  if (mode == ByPosition) {
    const int32_t position = settings.arenaPosition;
    // The position counts from 1.
    if (position < 1 || opponents.size() < static_cast<std::size_t>(position)) return std::nullopt;
    return Challengeable(opponents[static_cast<std::size_t>(position) - 1], failLimit);
  }
  if (opponents.size() < 2) return std::nullopt;
  // Sorts session.arenaOpponents in place; only the lowest level is tried, and when it is excluded
  // nothing is picked.
  SortArenaOpponents(opponents, false);
  return Challengeable(opponents.front(), failLimit);
}

}  // namespace

int RequestSuperSportOpenSuperSport(SessionContext& session) {
  return SendRequestRow(session, kSuperSportRequests, SuperSportRequest::Open);
}

int RequestSuperSportStartChallenge(SessionContext& session, int32_t rank) {
  return SendRequestRow(session, kSuperSportRequests, SuperSportRequest::StartChallenge, ArgumentText().Number(rank));
}

void SortArenaOpponents(std::vector<ArenaOpponent>& opponents, bool descending) {
  std::stable_sort(opponents.begin(), opponents.end(), [descending](const ArenaOpponent& a, const ArenaOpponent& b) {
    return descending ? a.level > b.level : a.level < b.level;
  });
}

void RunArena(SessionContext& session) {
  AutoPlaySettings& settings = session.settings;
  // Runs only when the arena countdown has reached 0.
  if (!settings.autoArena || session.countdowns[arenaCountdown] != 0) return;
  if (settings.arenaTimed && !StartTimeReached(settings.arenaTime)) return;
  if (!ChallengeAvailable(session)) return;
  // Only the record in memory: the settings file keeps what the user wrote.
  if (settings.arenaFailLimit <= 0) settings.arenaFailLimit = kDefaultFailLimit;
  // Ended() is checked after each step that waits, so nothing more is sent once the session is
  // gone.
  const SessionWatch watch;
  const std::optional<ArenaOpponent> opponent = PickOpponent(session, watch);
  if (!opponent) return;
  SwitchFormation(session, kFormationPlan);
  if (watch.Ended()) return;
  AppendLog(session, "[竞技]与[" + opponent->name + "]竞技");
  // The challenge names the opponent by rank.
  RequestSuperSportStartChallenge(session, opponent->rank);
}

void RegisterArena() {
  RegisterRoutine("RunArena", RunArena);
  // The dispatcher and its handlers are in arena_replies.cpp.
  RegisterReplyDispatcher("Mod_SuperSport_Base", DispatchSuperSportReply);
}

}  // namespace yz
