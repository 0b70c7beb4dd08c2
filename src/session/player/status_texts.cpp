/*
 * StatusTextsOf reads the session's player record, counters and countdown clocks in one pass and
 * returns every text the status panel shows, without writing anything back. The job name comes
 * from RoleJobName and the coins from FormatAmountWithUnits. Each bar reading pairs a value with
 * its maximum, the drawn text and a fixed picture number.
 */
#include "session/player/status_texts.h"

#include "session/globals.h"
#include "session/player/countdown_text.h"

namespace yz {
namespace {

constexpr int kExperiencePicture = 4;
constexpr int kHealthPicture = 12;
constexpr int kPowerPicture = 2;
// Job ids are accepted only from 1 to this bound, so 0 and 12 both read as "-" without a database
// lookup.
constexpr int32_t kLastJobId = 11;

// In the order of StatusTexts::countdowns.
constexpr CountdownSlot kShownCountdowns[kStatusCountdowns] = {
    practiceCountdown, arenaCountdown,  merchantCountdown,  warCooldown,
    travelCountdown,   campWarCooldown, worldBossCountdown,
};

std::string Num(int64_t value) { return std::to_string(value); }

}  // namespace

StatusTexts StatusTextsOf(const SessionContext& session) {
  const PlayerRecord& p = session.player;
  StatusTexts texts;
  // For nickname "A", level 30 and job name "X" this gives "A\n\n30-[X]\n\n". The trailing breaks
  // end the last line the way the other lines end.
  texts.basic1 = p.nickname + "\n\n" + Num(p.level) + "-[" + RoleJobName(p.jobId) + "]\n\n";
  // With 123456 coins the second line reads "12万3456". With 0 coins it is an empty line, because
  // FormatAmountWithUnits gives "" for 0.
  texts.basic2 = Num(p.ingot) + "\n\n" + FormatAmountWithUnits(p.coins) + "\n\n" + Num(p.rank) + "\n\n" +
                 Num(p.combatPower) + "\n\n" + Num(p.fame) + "\n\n" + Num(p.skillPoints) + "\n\n";
  texts.basic3 = Num(p.partnerCount) + "/" + Num(p.partnerMax) + "\n\n" + Num(session.counters.dailyQuestCount) +
                 "\n\n" + Num(session.counters.challengeCount) + "\n\n" + Num(p.statePoints);
  texts.experience = {p.experience, p.maxExperience, Num(p.experience) + "/" + Num(p.maxExperience),
                      kExperiencePicture};
  texts.health = {p.health, p.maxHealth, Num(p.health) + "/" + Num(p.maxHealth), kHealthPicture};
  // The power bar's maximum is the game's fixed ceiling, not PlayerRecord.maxPower.
  texts.power = {p.power, int64_t{kPlayerMaxPower},
                 Num(p.power) + "(+" + Num(p.extraPower) + ")/" + Num(int64_t{kPlayerMaxPower}), kPowerPicture};
  // Text index i reads the clock at kShownCountdowns[i], so index 3 is warCooldown and index 6 is
  // worldBossCountdown.
  for (std::size_t i = 0; i < kStatusCountdowns; ++i) {
    texts.countdowns[i] = ConvertSecondsText(session.countdowns[kShownCountdowns[i]]);
  }
  return texts;
}

std::string RoleJobName(int32_t jobId) {
  if (jobId < 1 || jobId > kLastJobId) return "-";
  const Json name = G().gameDatabase.Table("Roles").Get(std::to_string(jobId)).At(1);
  return name.IsString() ? name.AsString() : "-";
}

// The amount is split by division and remainder, and each part is written without padding.
// 120000001 gives "1亿2000万1" and 100000000 gives just "1亿". Zero and negative amounts skip every
// branch and give "".
std::string FormatAmountWithUnits(int64_t amount) {
  constexpr int64_t kYi = 100'000'000;
  constexpr int64_t kWan = 10'000;
  std::string out;
  if (amount >= kYi) {
    out += Num(amount / kYi) + "亿";
    amount %= kYi;
  }
  if (amount >= kWan) {
    out += Num(amount / kWan) + "万";
    amount %= kWan;
  }
  if (amount > 0) out += Num(amount);
  return out;
}

}  // namespace yz
