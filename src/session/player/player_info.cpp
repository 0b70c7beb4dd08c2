// The two replies that fill most of PlayerRecord and DailyCounters.

#include "session/player/player_handlers.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr std::size_t kPlayerInfoMinValues = 28;
constexpr std::size_t kAssistantInfoMinValues = 33;

// Positions 11, 14, 21, 24, 25 and 28 on are not read; 0 is the nickname.
const FieldRow kPlayerInfoRows[] = {
    {1, ReadRule::Int32, &PlayerRecord::level},
    {2, ReadRule::Int32, &PlayerRecord::ingot},
    {3, ReadRule::Int64, &PlayerRecord::coins},
    {4, ReadRule::Int32, &PlayerRecord::health},
    {5, ReadRule::Int32, &PlayerRecord::maxHealth},
    {6, ReadRule::Int32, &PlayerRecord::power},
    {7, ReadRule::Int64, &PlayerRecord::experience},
    {8, ReadRule::Int64, &PlayerRecord::maxExperience},
    {9, ReadRule::Int32, &PlayerRecord::townId},
    {10, ReadRule::Int32, &PlayerRecord::infoValue10},
    {12, ReadRule::Int32, &PlayerRecord::transport},
    {13, ReadRule::Int32, &PlayerRecord::vipLevel},
    {15, ReadRule::Int32, avatarCooldown},
    {16, ReadRule::Int32, &PlayerRecord::mainRoleId},
    {17, ReadRule::Int32, &PlayerRecord::jobId},
    {18, ReadRule::Byte, &PlayerRecord::infoValue18},
    {19, ReadRule::Int32, &PlayerRecord::townKey},
    {20, ReadRule::Int32, &PlayerRecord::fame},
    {22, ReadRule::Int32, &PlayerRecord::extraPower},
    {23, ReadRule::Int32, &PlayerRecord::maxExtraPower},
    {26, ReadRule::Byte, &PlayerRecord::maxMissionLock},
    {27, ReadRule::Int32, &PlayerRecord::infoValue27},
};

// Position 13 (camp salary) is a flag and handled apart; the two lists at
// the end are not read.
const FieldRow kAssistantInfoRows[] = {
    {0, ReadRule::Int32, &PlayerRecord::rank},
    {1, ReadRule::Int32, &PlayerRecord::combatPower},
    {2, ReadRule::Int32, &PlayerRecord::fame},
    {3, ReadRule::Int32, &PlayerRecord::skillPoints},
    {4, ReadRule::Int32, &PlayerRecord::partnerCount},
    {5, ReadRule::Int32, &PlayerRecord::partnerMax},
    {10, ReadRule::Int32, &DailyCounters::powerBuyCount},
    {12, ReadRule::Int32, &PlayerRecord::assistantValue12},
    {14, ReadRule::Int32, &DailyCounters::fateHuntsLeft},
    {15, ReadRule::Int32, &DailyCounters::factionIncenseLeft},
    {16, ReadRule::Int32, &DailyCounters::challengeCount},
    {17, ReadRule::Int32, arenaCountdown},
    {18, ReadRule::Int32, &DailyCounters::assistantValue18},
    {20, ReadRule::Int32, &DailyCounters::flowersLeft},
    {22, ReadRule::Int32, &DailyCounters::dewCount},
    {24, ReadRule::Int32, &PlayerRecord::assistantValue24},
    {26, ReadRule::Int32, &DailyCounters::diceRollsLeft},
    {27, ReadRule::Int32, &DailyCounters::worshipsLeft},
    {29, ReadRule::Int32, &DailyCounters::peachesLeft},
    {32, ReadRule::Int32, &DailyCounters::petFeedsLeft},
};
constexpr std::size_t kCampSalaryPosition = 13;

}  // namespace

void OnPlayerGetPlayerInfo(SessionContext& session, const Json& body) {
  if (body.Size() < kPlayerInfoMinValues) return;
  const Json nickname = body.At(0);
  if (!nickname.IsString() || !RowsReadAsNumbers(body, kPlayerInfoRows)) return;
  session.player.nickname = nickname.AsString();
  StoreRows(session, body, kPlayerInfoRows);
  session.player.maxPower = kPlayerMaxPower;
}

void OnPlayerGetGameAssistantInfo(SessionContext& session, const Json& body) {
  if (body.Size() < kAssistantInfoMinValues) return;
  if (!RowsReadAsNumbers(body, kAssistantInfoRows) || !ReadsAsNumber(body.At(kCampSalaryPosition))) return;
  StoreRows(session, body, kAssistantInfoRows);
  session.flags.campSalaryPending = ReplyNumberIs(body.At(kCampSalaryPosition), 1) ? 0 : 1;
}

}  // namespace yz
