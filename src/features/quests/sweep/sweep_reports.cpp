/*
 * Builds the text pieces of sweep reports from reply values. It checks lists of [id, value] pairs,
 * turns experience pairs into name-and-gain entries, and turns item ids into bracketed drop names.
 * Role names and item types are read from the global game database's Roles and Items tables, with
 * rows keyed by the id's decimal text.
 */
#include "features/quests/sweep/sweep_reports.h"

#include "engine/settings_window/game_tables.h"
#include "session/globals.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr std::size_t kRoleNameColumn = 1;
constexpr std::size_t kItemTypeColumn = 1;

// The player's own id takes the session nickname, so the player needs no Roles row.
std::string NameOf(const SessionContext& session, int32_t id) {
  if (id == session.player.playerId) return session.player.nickname;
  return G().gameDatabase.Table("Roles").Get(std::to_string(id)).At(kRoleNameColumn).AsString();
}

}  // namespace

bool PairsReadAsNumbers(const Json& pairs) {
  // An empty value counts as no pairs; any other non-array fails at once.
  if (!pairs.IsEmpty() && !pairs.IsArray()) return false;
  for (std::size_t i = 0; i < pairs.Size(); ++i) {
    const Json pair = pairs.At(i);
    if (!pair.IsArray() || !PositionsReadAsNumbers(pair, {0, 1})) return false;
  }
  return true;
}

std::string ExperienceText(const SessionContext& session, const Json& pairs) {
  std::string text;
  for (std::size_t i = 0; i < pairs.Size(); ++i) {
    const Json pair = pairs.At(i);
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about the
    // inlined copy of "[" + a returned string.
    text += '[';
    // For pairs [[7, 30]] where 7 is the player's id, this yields "[nickname]经验+30;".
    text += NameOf(session, pair.At(0).AsInt32());
    text += "]经验+";
    text += std::to_string(pair.At(1).AsInt32());
    text += ';';
  }
  return text;
}

std::string DropText(int32_t itemId) {
  // Appended piece by piece, as in ExperienceText.
  std::string text(1, '[');
  text += ItemName(itemId);
  text += "];";
  return text;
}

std::string ReportNumber(const Json& value) { return std::to_string(value.AsInt32()); }

int32_t ItemTypeId(int32_t itemId) {
  return G().gameDatabase.Table("Items").Get(std::to_string(itemId)).At(kItemTypeColumn).AsInt32();
}

// A non-number fails before the bound is checked.
bool ReplyNumberAbove0(const Json& value) { return ReadsAsNumber(value) && !ReplyNumberAtMost(value, 0); }

}  // namespace yz
