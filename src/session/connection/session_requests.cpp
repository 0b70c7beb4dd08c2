// The request builders of the session's own modules, from one table: each
// row gives the module, the action, the wait budget, the value of an
// argument the caller left out and what the request does to the session
// before sending and right after a successful send. The arguments are whole
// numbers; their wire types come from the protocol description.

#include <array>
#include <initializer_list>
#include <span>

#include "session/connection/request_wait.h"
#include "session/globals.h"
#include "session/requests.h"

namespace yz {
namespace {

using Arguments = std::span<const int32_t>;

struct ListedRequest {
  const char* module;
  const char* action;
  int32_t budgetSeconds;
  int32_t (*defaultArgument)(const SessionContext&);  // nullptr: 0
  void (*beforeSend)(SessionContext&, Arguments);     // also when nothing gets sent
  void (*afterSend)(SessionContext&, Arguments);      // once sent, before the wait
};

enum class Listed {
  TownEnterTown,
  TownMoveTo,
  PlayerGetPlayerWarCdTime,
  PlayerServerTime,
  FactionJoinEat,
  PlayerGetPlayerInfo,
  PlayerGetGameAssistantInfo,
  RoleGetRoleList,
  ResearchResearchList,
  PlayerGetPracticeData,
};

// The cooldown reply picks its countdown slot by the kind last asked for.
void RecordWarCdKind(SessionContext& session, Arguments args) { session.runState.warCdKind = args[0]; }
// The player is taken to be in the town as soon as the request went out.
void StoreTownId(SessionContext& session, Arguments args) { session.player.townId = args[0]; }
int32_t StoryMissionKind(const SessionContext&) { return 13; }
int32_t OwnPlayerId(const SessionContext& session) { return session.player.playerId; }

// In the order of Listed.
constexpr ListedRequest kListedRequests[] = {
    {"Mod_Town_Base", "enter_town", 3, nullptr, nullptr, StoreTownId},
    {"Mod_Town_Base", "move_to", 2, nullptr, nullptr, nullptr},
    {"Mod_Player_Base", "get_player_war_cd_time", 3, StoryMissionKind, RecordWarCdKind, nullptr},
    {"Mod_Player_Base", "server_time", 2, nullptr, nullptr, nullptr},
    {"Mod_Faction_Base", "join_eat", 3, nullptr, nullptr, nullptr},
    {"Mod_Player_Base", "get_player_info", 3, nullptr, nullptr, nullptr},
    {"Mod_Player_Base", "get_game_assistant_info", 5, nullptr, nullptr, nullptr},
    {"Mod_Role_Base", "get_role_list", 5, OwnPlayerId, nullptr, nullptr},
    {"Mod_Research_Base", "research_list", 3, nullptr, nullptr, nullptr},
    {"Mod_Player_Base", "get_practice_data", 3, nullptr, nullptr, nullptr},
};

constexpr std::size_t kMaxArguments = 4;

int SendListed(SessionContext& session, Listed which, std::initializer_list<std::optional<int32_t>> given = {}) {
  const ListedRequest& row = kListedRequests[static_cast<std::size_t>(which)];
  std::array<int32_t, kMaxArguments> values{};
  std::size_t count = 0;
  for (const std::optional<int32_t>& argument : given) {
    if (count == kMaxArguments) break;
    values[count++] = argument ? *argument : (row.defaultArgument ? row.defaultArgument(session) : 0);
  }
  const Arguments args(values.data(), count);
  if (row.beforeSend) row.beforeSend(session, args);

  ArgumentText text;
  for (const int32_t value : args) text.Number(value);
  std::function<void(SessionContext&)> afterSend;
  if (row.afterSend) afterSend = [&row, args](SessionContext& s) { row.afterSend(s, args); };
  return SentFlag(RequestAndWait(session, {row.module, row.action, text.Str(), row.budgetSeconds}, afterSend));
}

}  // namespace

int RequestTownEnterTown(SessionContext& session, int32_t townId) {
  return SendListed(session, Listed::TownEnterTown, {townId});
}

int RequestTownMoveTo(SessionContext& session, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return SendListed(session, Listed::TownMoveTo, {x1, y1, x2, y2});
}

int RequestPlayerGetPlayerWarCdTime(SessionContext& session, std::optional<int32_t> kind) {
  return SendListed(session, Listed::PlayerGetPlayerWarCdTime, {kind});
}

int RequestPlayerServerTime(SessionContext& session) { return SendListed(session, Listed::PlayerServerTime); }

int RequestFactionJoinEat(SessionContext& session) { return SendListed(session, Listed::FactionJoinEat); }

int RequestPlayerGetPlayerInfo(SessionContext& session) { return SendListed(session, Listed::PlayerGetPlayerInfo); }

int RequestPlayerGetGameAssistantInfo(SessionContext& session) {
  return SendListed(session, Listed::PlayerGetGameAssistantInfo);
}

int RequestRoleGetRoleList(SessionContext& session, std::optional<int32_t> playerId) {
  return SendListed(session, Listed::RoleGetRoleList, {playerId});
}

int RequestResearchResearchList(SessionContext& session, std::optional<int32_t> value) {
  return SendListed(session, Listed::ResearchResearchList, {value});
}

int RequestPlayerGetPracticeData(SessionContext& session) { return SendListed(session, Listed::PlayerGetPracticeData); }

}  // namespace yz
