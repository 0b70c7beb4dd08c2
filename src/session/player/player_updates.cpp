// Single changes of the player's values that the server pushes between full
// player-information replies.

#include <optional>
#include <string>
#include <string_view>

#include "session/log.h"
#include "session/player/player_handlers.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

struct UpdateKey {
  const char* constant;
  std::optional<FieldRef> field;  // none: recognised, no effect
};

// In the order the keys are tested; the first match decides. Keys without a
// field still end the tests, which matters only when a description gives two
// of these names one value or lacks some of them.
const UpdateKey kUpdateKeys[] = {
    {"Player.PLAYER_LEVEL", &PlayerRecord::level},
    {"Player.PLAYER_INGOT", &PlayerRecord::ingot},
    {"Player.PLAYER_COINS", &PlayerRecord::coins},
    {"Player.PLAYER_HEALTH", &PlayerRecord::health},
    {"Player.PLAYER_MAX_HEALTH", &PlayerRecord::maxHealth},
    {"Player.PLAYER_POWER", &PlayerRecord::power},
    {"Player.PLAYER_EXPERIENCE", &PlayerRecord::experience},
    {"Player.PLAYER_MAX_EXPERIENCE", &PlayerRecord::maxExperience},
    {"Player.PLAYER_TRANSPORT", &PlayerRecord::transport},
    {"Player.PLAYER_AVATAR", &PlayerRecord::avatar},
    {"Player.PLAYER_AVATAR_CD", avatarCooldown},
    {"Player.PLAYER_PACK_EMPTY_NUM", std::nullopt},
    {"Player.PLAYER_FUNCTION", std::nullopt},
    {"Player.PLAYER_QUEST_STATE", std::nullopt},
    {"Player.PLAYER_ROLE_LEVEL", std::nullopt},
    {"Player.PLAYER_TOWN_KEY", &PlayerRecord::townKey},
    {"Player.CAMP_SALARY", std::nullopt},
    {"Player.FAME", &PlayerRecord::fame},
    {"Player.FAME_LEVEL", std::nullopt},
    {"Player.EXTRA_POWER", &PlayerRecord::extraPower},
    {"Player.MAX_EXTRA_POWER", &PlayerRecord::maxExtraPower},
    {"Player.ONLINE_GIFT", onlineGiftCountdown},
    {"Player.GET_ONLINE_GIFT", std::nullopt},
    {"Player.VIP_LEVEL", &PlayerRecord::vipLevel},
    {"Player.PLAYER_DAY_QUEST", std::nullopt},
    {"Player.FINISH_DAY_QUEST", std::nullopt},
    {"Player.CAN_INCENSE_COUNT", std::nullopt},
    {"Player.PLAYER_SKILL", &PlayerRecord::skillPoints},
    {"Player.MAX_MISSION_LOCK", &PlayerRecord::maxMissionLock},
    {"Player.STATE_POINT", &PlayerRecord::statePoints},
    {"Player.TOTAL_STATE_POINT", std::nullopt},
    {"Player.QUEST_GIFT_BAG", std::nullopt},
};
constexpr std::string_view kLevelKey = "Player.PLAYER_LEVEL";

const FieldRow kContrastRows[] = {
    {1, ReadRule::Int32, &PlayerRecord::rank},
    {3, ReadRule::Int32, &PlayerRecord::combatPower},
    {4, ReadRule::Int32, &PlayerRecord::fame},
    {5, ReadRule::Int32, &PlayerRecord::skillPoints},
    {6, ReadRule::Int32, &PlayerRecord::assistantValue24},
    {7, ReadRule::Int32, &PlayerRecord::statePoints},
    {8, ReadRule::Int32, &PlayerRecord::contrastValue8},
};

void ApplyUpdateEntry(SessionContext& session, const Json& entry) {
  if (!entry.IsArray() || entry.Size() < 2 || !PositionsReadAsNumbers(entry, {0, 1})) return;
  const Json key = entry.At(0);
  const int64_t value = ReadReplyValue(entry.At(1), ReadRule::Int64);
  for (const UpdateKey& row : kUpdateKeys) {
    if (!StatusIs(key, row.constant)) continue;
    if (row.field) StoreReplyValue(session, *row.field, value);
    if (row.constant == kLevelKey) {
      AppendLog(session, "[人物]等级升级到:" + std::to_string(session.player.level));
    }
    return;
  }
}

}  // namespace

void OnPlayerUpdatePlayerData(SessionContext& session, const Json& body) {
  if (body.Size() == 0) return;
  const Json entries = body.At(0);
  const std::size_t count = entries.Size();
  for (std::size_t i = 0; i < count; ++i) ApplyUpdateEntry(session, entries.At(i));
}

void OnPlayerPlayerInfoContrast(SessionContext& session, const Json& body) {
  // Only the first entry is the own one; a short first entry lacks the rest.
  const Json first = body.At(0).At(0);
  if (!first.IsArray() || first.Size() < 4 || !ReadsAsNumber(first.At(0)) || !RowsReadAsNumbers(first, kContrastRows))
    return;
  if (!ReplyNumberIs(first.At(0), session.player.playerId)) return;
  StoreRows(session, first, kContrastRows);
}

}  // namespace yz
