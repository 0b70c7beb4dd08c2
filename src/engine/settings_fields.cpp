/*
 * Holds the table that ties each AutoPlaySettings field to its slot, its place in the settings
 * file and its default, and expands that table into the list of file keys. Each row carries a
 * function, made by YZ_FIELD, that returns a typed pointer or span into whatever record it is
 * given, so one table reaches any AutoPlaySettings. SettingKeys walks the rows once, on first
 * call. A scalar becomes one key, a list becomes one key per element, and runs of perBoss rows are
 * interleaved. The keys point back at rows of kFields, whose static storage keeps those pointers
 * valid.
 */
#include "engine/settings_fields.h"

namespace yz {
namespace {

// Overload resolution on the member's type picks the matching SettingRef alternative, so a table
// row for a field of any other type fails to compile.
SettingRef ToRef(bool& v) { return &v; }
SettingRef ToRef(int32_t& v) { return &v; }
SettingRef ToRef(std::string& v) { return &v; }
SettingRef ToRef(Json& v) { return &v; }
// A list becomes a span over its storage, so element k is span[k - 1] and the span's size is the
// list's length.
template <typename T, std::size_t N>
SettingRef ToRef(OneBasedArray<T, N>& v) {
  return v.Span();
}

// Member is a pointer to a data member fixed at compile time. Each instantiation is therefore a
// plain function whose address fits SettingField::ref, and it returns the pointer or span into the
// very record passed in.
template <auto Member>
SettingRef Ref(AutoPlaySettings& s) {
  return ToRef(s.*Member);
}

// Fills the row's name and ref members: the member's name as a string literal and the address of
// Ref made for that member, so each row names its member only once.
#define YZ_FIELD(name) #name, &Ref < &AutoPlaySettings::name>

constexpr const char* B = kBasicSection;
constexpr const char* H = kHotkeySection;
constexpr SettingStorage kBoth = SettingStorage::LoadAndSave;
constexpr SettingStorage kLoadOnly = SettingStorage::LoadOnly;
constexpr SettingStorage kSaveOnly = SettingStorage::SaveOnly;
// Spelled out only in rows that also set perBoss, because aggregate initialization cannot skip the
// defaultRule member that comes before it.
constexpr SettingDefault kFixed = SettingDefault::Fixed;

// The stored rows stand in the order the file is written; the four
// "written only" keys are ones an older version used and nothing sets now,
// kept so files stay as other tools expect them.
// clang-format off
const SettingField kFields[] = {
    {Slot::HotkeyIndex, YZ_FIELD(hotkeyIndex), H, "KEY", kLoadOnly, "0"},
    {Slot::HideTrayIcon, YZ_FIELD(hideTrayIcon), H, "图标", kLoadOnly, "假"},
    {Slot::SoundAlert, YZ_FIELD(soundAlert), B, "声音提示", kBoth, "假"},
    {Slot::AutoReconnect, YZ_FIELD(autoReconnect), B, "自动重连", kBoth, "真"},
    {Slot::ReconnectLimit, YZ_FIELD(reconnectLimit), B, "重连次数", kBoth, "-1"},
    {Slot::ReconnectPauseMinutes, YZ_FIELD(reconnectPauseMinutes), B, "暂停时间", kBoth, "0"},
    {Slot::AutoPractice, YZ_FIELD(autoPractice), B, "自动练功", kBoth, "真"},
    {Slot::AutoClaimRewards, YZ_FIELD(autoClaimRewards), B, "自动领奖", kBoth, "真"},
    {Slot::AutoFreeFateHunt, YZ_FIELD(autoFreeFateHunt), B, "自动免费猎命", kBoth, "真"},
    {Slot::AutoTravelEvent, YZ_FIELD(autoTravelEvent), B, "自动仙旅奇缘", kBoth, "真"},
    {Slot::TravelPriority, YZ_FIELD(travelPriority), B, "仙旅优先_", kBoth, "", SettingDefault::ElementNumber},
    {Slot::AutoDragonPet, YZ_FIELD(autoDragonPet), B, "自动培养龙王", kBoth, "真"},
    {Slot::AutoLuckyRoll, YZ_FIELD(autoLuckyRoll), B, "自动吉星高照", kBoth, "假"},
    {Slot::AutoPeach, YZ_FIELD(autoPeach), B, "自动摘仙桃", kBoth, "真"},
    {Slot::PeachReserve, YZ_FIELD(peachReserve), B, "仙桃剩余", kBoth, "0"},
    {Slot::AutoZodiac, YZ_FIELD(autoZodiac), B, "自动十二生肖", kBoth, "真"},
    {Slot::ZodiacDefeatLimit, YZ_FIELD(zodiacDefeatLimit), B, "生肖战败次数", kBoth, "10"},
    {Slot::AutoMainQuests, YZ_FIELD(autoMainQuests), B, "自动主线任务", kBoth, "假"},
    {Slot::AutoSideQuests, YZ_FIELD(autoSideQuests), B, "自动支线任务", kBoth, "假"},
    {Slot::AutoEliteQuests, YZ_FIELD(autoEliteQuests), B, "自动精英任务", kBoth, "假"},
    {Slot::SkipQuestRewards, YZ_FIELD(skipQuestRewards), B, "不领任务奖励", kBoth, "假"},
    {Slot::AutoResearch, YZ_FIELD(autoResearch), B, "自动奇术", kBoth, "假"},
    {Slot::AutoSendFlowers, YZ_FIELD(autoSendFlowers), B, "自动送花", kBoth, "假"},
    {Slot::FlowerAmount, YZ_FIELD(flowerAmount), B, "送花数量", kBoth, "1"},
    {Slot::FlowerTarget, YZ_FIELD(flowerTarget), B, "送花玩家", kBoth, ""},
    {Slot::AutoFactionIncense, YZ_FIELD(autoFactionIncense), B, "自动帮派祭神", kBoth, "假"},
    {Slot::FactionIncenseKind, YZ_FIELD(factionIncenseKind), B, "祭神类别", kBoth, "1"},
    {Slot::AutoWorship, YZ_FIELD(autoWorship), B, "自动祭拜关公", kBoth, "假"},
    {Slot::WorshipIncenseKind, YZ_FIELD(worshipIncenseKind), B, "祭拜类别", kBoth, "1"},
    {Slot::AutoSevenStarSeal, YZ_FIELD(autoSevenStarSeal), B, "自动七星封魔", kBoth, "假"},
    {Slot::AutoFactionLuckyRoll, YZ_FIELD(autoFactionLuckyRoll), B, "自动吉星高照帮派", kBoth, "假"},
    {Slot::AutoFarm, YZ_FIELD(autoFarm), B, "自动药园种植", kBoth, "假"},
    {Slot::ExpTreePartner1, YZ_FIELD(expTreePartner1), B, "经验树伙伴", kBoth, "0"},
    {Slot::ExpTreePartner2, YZ_FIELD(expTreePartner2), B, "经验树伙伴2", kBoth, "0"},
    {Slot::SeedRefreshCount, YZ_FIELD(seedRefreshCount), B, "刷新品质数", kBoth, "0"},
    {Slot::SeedRefreshTree, YZ_FIELD(seedRefreshTree), B, "刷新品质类", kBoth, "0"},
    {Slot::DewPurchaseCount, YZ_FIELD(dewPurchaseCount), B, "仙露购买数", kBoth, "0"},
    {Slot::AutoTower, YZ_FIELD(autoTower), B, "自动六道", kBoth, "假"},
    {Slot::TowerSellMode, YZ_FIELD(towerSellMode), B, "六道出售", kBoth, "0"},
    {Slot::TowerHoldAt25, YZ_FIELD(towerHoldAt25), B, "六道卡25", kBoth, "假"},
    {Slot::TowerDefeatLimit, YZ_FIELD(towerDefeatLimit), B, "六道战败次数", kBoth, "10"},
    {Slot::TowerTimed, YZ_FIELD(towerTimed), B, "六道定时", kBoth, "假"},
    {Slot::TowerTime, YZ_FIELD(towerTime), B, "六道时间", kBoth, "20:00"},
    {Slot::AutoNineRegions, YZ_FIELD(autoNineRegions), B, "自动九界", kBoth, "假"},
    {Slot::NineRegionsDefeatLimit, YZ_FIELD(nineRegionsDefeatLimit), B, "九界战败次数", kBoth, "10"},
    {Slot::NineRegionsTimed, YZ_FIELD(nineRegionsTimed), B, "九界定时", kBoth, "假"},
    {Slot::NineRegionsTime, YZ_FIELD(nineRegionsTime), B, "九界时间", kBoth, "20:00"},
    {Slot::AutoArena, YZ_FIELD(autoArena), B, "自动竞技", kBoth, "假"},
    {Slot::ArenaMode, YZ_FIELD(arenaMode), B, "竞技模式", kBoth, "1"},
    {Slot::ArenaLevelMargin, YZ_FIELD(arenaLevelMargin), B, "竞技等级", kBoth, "100"},
    {Slot::ArenaPosition, YZ_FIELD(arenaPosition), B, "竞技位置", kBoth, "5"},
    {Slot::ArenaRankLimit, YZ_FIELD(arenaRankLimit), B, "竞技排名", kBoth, "10"},
    {Slot::ArenaTimed, YZ_FIELD(arenaTimed), B, "竞技定时", kBoth, "假"},
    {Slot::ArenaTime, YZ_FIELD(arenaTime), B, "竞技时间", kBoth, "23:00"},
    {Slot::ArenaFailLimit, YZ_FIELD(arenaFailLimit), B, "竞技失败次数", kBoth, "2"},
    {Slot::ArenaReserveCount, YZ_FIELD(arenaReserveCount), B, "竞技预留次数", kBoth, "0"},
    {Slot::AutoHeroMission, YZ_FIELD(autoHeroMission), B, "自动英雄副本", kBoth, "假"},
    {Slot::HeroMissionStartTown, YZ_FIELD(heroMissionStartTown), B, "英雄副本起始", kBoth, "4"},
    {Slot::HeroMissionTimed, YZ_FIELD(heroMissionTimed), B, "英雄定时", kBoth, "假"},
    {Slot::HeroMissionTime, YZ_FIELD(heroMissionTime), B, "英雄时间", kBoth, "23:00"},
    {Slot::HeroMissionSellDrops, YZ_FIELD(heroMissionSellDrops), B, "英雄物品", kBoth, "假"},
    {Slot::AutoMainMission, YZ_FIELD(autoMainMission), B, "自动主线副本", kBoth, "假"},
    {Slot::MainMissionHighest, YZ_FIELD(mainMissionHighest), B, "主线最高副本", kBoth, "真"},
    {Slot::MainMissionId, YZ_FIELD(mainMissionId), B, "主线副本ID", kBoth, "0"},
    {Slot::MainMissionRunPower, YZ_FIELD(mainMissionRunPower), B, "主线执行体力", kBoth, "", SettingDefault::ReservePowerPlusFive},
    {Slot::MainMissionReservePower, YZ_FIELD(mainMissionReservePower), B, "主线体力", kBoth, "100"},
    {Slot::MainMissionTimed, YZ_FIELD(mainMissionTimed), B, "主线定时", kBoth, "假"},
    {Slot::MainMissionTime, YZ_FIELD(mainMissionTime), B, "主线时间", kBoth, "22:00"},
    {Slot::MainMissionSellDrops, YZ_FIELD(mainMissionSellDrops), B, "主线物品", kBoth, "假"},
    {Slot::AutoMerchantBuy, YZ_FIELD(autoMerchantBuy), B, "自动神秘购买", kBoth, "假"},
    {Slot::MerchantGroups, YZ_FIELD(merchantGroups), B, "神秘清单_", kBoth, "假"},
    {Slot::MerchantOtherNames, YZ_FIELD(merchantOtherNames), B, "神秘其他", kBoth, ""},
    {Slot::AutoFactionWar, YZ_FIELD(autoFactionWar), B, "自动帮战", kBoth, "真"},
    {Slot::AutoAlliance, YZ_FIELD(autoAlliance), B, "自动仙盟", kSaveOnly, "假"},
    {Slot::AllianceTower, YZ_FIELD(allianceTower), B, "仙盟塔", kSaveOnly, "0"},
    {Slot::AutoMultiMission, YZ_FIELD(autoMultiMission), B, "自动多人副本", kBoth, "真"},
    {Slot::MultiMissionOwnTeam, YZ_FIELD(multiMissionOwnTeam), B, "多人副本队伍", kBoth, "假"},
    {Slot::MultiMissionLeaveOnTimeout, YZ_FIELD(multiMissionLeaveOnTimeout), B, "多人副本离队", kBoth, "假"},
    {Slot::MultiMissionRejoin, YZ_FIELD(multiMissionRejoin), B, "多人副本重进", kSaveOnly, "假"},
    {Slot::AutoCampWar, YZ_FIELD(autoCampWar), B, "自动群英战", kBoth, "真"},
    {Slot::CampWarInsightInspire, YZ_FIELD(campWarInsightInspire), B, "群英战阅历鼓舞", kBoth, "假"},
    {Slot::CampWarIngotInspire, YZ_FIELD(campWarIngotInspire), B, "群英战元宝鼓舞", kBoth, "假"},
    {Slot::CampWarRejoin, YZ_FIELD(campWarRejoin), B, "群英战重进", kSaveOnly, "假"},
    {Slot::WorldBossEnabled, YZ_FIELD(worldBossEnabled), B, "自动世界BOSS_", kBoth, "真", kFixed, true},
    {Slot::WorldBossInsightInspire, YZ_FIELD(worldBossInsightInspire), B, "BOSS阅历鼓舞_", kBoth, "假", kFixed, true},
    {Slot::WorldBossIngotInspire, YZ_FIELD(worldBossIngotInspire), B, "BOSS元宝鼓舞_", kBoth, "假", kFixed, true},
    {Slot::WorldBossReviveHp, YZ_FIELD(worldBossReviveHp), B, "BOSS复活血量_", kBoth, "10000", kFixed, true},
    {Slot::WorldBossIngotRevive, YZ_FIELD(worldBossIngotRevive), B, "BOSS元宝复活_", kBoth, "0", kFixed, true},
    {Slot::WorldBossRebirthHp, YZ_FIELD(worldBossRebirthHp), B, "BOSS浴火血量_", kBoth, "1000", kFixed, true},
    {Slot::WorldBossRebirthInterval, YZ_FIELD(worldBossRebirthInterval), B, "BOSS浴火间隔_", kBoth, "0", kFixed, true},
    {Slot::WorldBossRebirthTime, YZ_FIELD(worldBossRebirthTime), B, "BOSS浴火时间_", kBoth, "0", kFixed, true},
    {Slot::AutoFormation, YZ_FIELD(autoFormation), B, "自动换阵", kBoth, "假"},
    {Slot::FormationPlans, YZ_FIELD(formationPlans), B, "阵型设置", kBoth, "{  }"},
    // Kept in memory only: set by the login, the settings window or nothing.
    {Slot::IniPath, YZ_FIELD(iniPath)},
    {Slot::HeavenlyFortune, YZ_FIELD(heavenlyFortune)},
    {Slot::Spare9, YZ_FIELD(spare9)},
    {Slot::AutoDailyQuests, YZ_FIELD(autoDailyQuests)},
    {Slot::Spare89, YZ_FIELD(spare89)},
    {Slot::Spare90, YZ_FIELD(spare90)},
    {Slot::Spare91, YZ_FIELD(spare91)},
    {Slot::Spare92, YZ_FIELD(spare92)},
    {Slot::MaterialTargets, YZ_FIELD(materialTargets)},
    {Slot::Spare100, YZ_FIELD(spare100)},
};
// clang-format on

#undef YZ_FIELD

// Gives the number of elements of a list field, or 0 for a scalar. It reads the size off the span
// of a freshly made record, which works because a list's length comes from its array type and not
// from the values it holds.
std::size_t ElementCount(const SettingField& field) {
  AutoPlaySettings probe;
  const SettingRef ref = field.ref(probe);
  if (const auto* s = std::get_if<std::span<bool>>(&ref)) return s->size();
  if (const auto* s = std::get_if<std::span<int32_t>>(&ref)) return s->size();
  return 0;
}

// Element 0 stands for a scalar and keeps the bare key. Element k of a list appends k in decimal,
// so a key "X" gives "X1", "X2" and so on. The key stores a pointer to the caller's row, so that
// row must outlive the key list; rows of kFields do.
void AddKeys(std::vector<SettingKey>& keys, const SettingField& field, std::size_t element) {
  keys.push_back({&field, element, element == 0 ? field.key : field.key + std::to_string(element)});
}

// Produces the keys in file order. Rows are visited in table order, rows with storage None add
// nothing, and a list's elements run from 1 upward.
std::vector<SettingKey> BuildKeys() {
  std::vector<SettingKey> keys;
  const std::span<const SettingField> fields = kFields;
  // i is advanced inside the body, because a perBoss run uses up several rows at once.
  for (std::size_t i = 0; i < fields.size();) {
    const SettingField& field = fields[i];
    if (field.storage == SettingStorage::None) {
      ++i;
      continue;
    }
    if (!field.perBoss) {
      const std::size_t count = ElementCount(field);
      // A scalar yields one key with element 0. A list of count elements yields keys 1 to count
      // and no bare key.
      if (count == 0) AddKeys(keys, field, 0);
      for (std::size_t k = 1; k <= count; ++k) AddKeys(keys, field, k);
      ++i;
      continue;
    }
    // The run covers every adjacent perBoss row starting at i. Its element count is taken from the
    // first row alone, so every row of the run is read as holding that many elements.
    std::size_t runEnd = i;
    while (runEnd < fields.size() && fields[runEnd].perBoss) ++runEnd;
    const std::size_t bosses = ElementCount(field);
    // Putting the boss number outside and the row inside gives the interleaving. With two rows A
    // and B and three bosses, the keys come out A1 B1 A2 B2 A3 B3.
    for (std::size_t k = 1; k <= bosses; ++k) {
      for (std::size_t j = i; j < runEnd; ++j) AddKeys(keys, fields[j], k);
    }
    // Jumps past the whole run so its rows are not visited again as ordinary rows.
    i = runEnd;
  }
  return keys;
}

}  // namespace

// The span covers all of kFields in table order, unstored rows included.
std::span<const SettingField> SettingFields() { return kFields; }

// Built on the first call and kept for the rest of the program. C++ makes that initialization run
// once even when several threads call at the same moment, and every call returns the same vector.
const std::vector<SettingKey>& SettingKeys() {
  static const std::vector<SettingKey> keys = BuildKeys();
  return keys;
}

}  // namespace yz
