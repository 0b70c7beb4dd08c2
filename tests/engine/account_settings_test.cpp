#include "engine/account_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QObject>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/setting_offers.h"
#include "engine/settings_fields.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/hotkey.h"
#include "platform/ini.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/test_state.h"

namespace yz {
namespace {

using test::LogLineTexts;
using test::TempRunDir;
using test::WriteFile;

class RecordingHotkeys final : public HotkeyService {
 public:
  RecordingHotkeys() { SetHotkeys(this); }
  ~RecordingHotkeys() override { SetHotkeys(nullptr); }
  int32_t Register(QObject*, QObject* receiver, uint32_t modifiers, int virtualKey) override {
    registered.push_back({virtualKey, static_cast<int>(modifiers)});
    receivers.push_back(receiver);
    return nextId;
  }
  bool Release(QObject*, int32_t id) override {
    released.push_back(id);
    return true;
  }
  int32_t nextId = 77;
  std::vector<std::pair<int, int>> registered;  // virtual key, modifiers
  std::vector<QObject*> receivers;
  std::vector<int32_t> released;
};

class AccountSettingsTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override { path_ = AccountSettingsPath("12", "A"); }

  SessionContext Loaded(const std::string& fileText) {
    WriteFile(path_, fileText);
    return Loaded();
  }
  SessionContext Loaded() {
    SessionContext session;
    session.settings.iniPath = path_;
    LoadAccountSettings(session);
    return session;
  }
  std::string FileText() const { return ReadWholeFile(path_).value_or("<missing>"); }

  TempRunDir dir_;
  std::string path_;
};

// The file a fresh account gets when its default settings are saved, written
// out by hand: key names, their order, the flag texts and every default.
std::string ExpectedDefaultFile() {
  std::vector<std::string> lines = {
      "[基本设置]",      "声音提示=假",      "自动重连=真",         "重连次数=-1",     "暂停时间=0",
      "自动练功=真",     "自动领奖=真",      "自动免费猎命=真",     "自动仙旅奇缘=真", "仙旅优先_1=1",
      "仙旅优先_2=2",    "仙旅优先_3=3",     "仙旅优先_4=4",        "自动培养龙王=真", "自动吉星高照=假",
      "自动摘仙桃=真",   "仙桃剩余=0",       "自动十二生肖=真",     "生肖战败次数=10", "自动主线任务=假",
      "自动支线任务=假", "自动精英任务=假",  "不领任务奖励=假",     "自动奇术=假",     "自动送花=假",
      "送花数量=1",      "送花玩家=",        "自动帮派祭神=假",     "祭神类别=1",      "自动祭拜关公=假",
      "祭拜类别=1",      "自动七星封魔=假",  "自动吉星高照帮派=假", "自动药园种植=假", "经验树伙伴=0",
      "经验树伙伴2=0",   "刷新品质数=0",     "刷新品质类=0",        "仙露购买数=0",    "自动六道=假",
      "六道出售=0",      "六道卡25=假",      "六道战败次数=10",     "六道定时=假",     "六道时间=20:00",
      "自动九界=假",     "九界战败次数=10",  "九界定时=假",         "九界时间=20:00",  "自动竞技=假",
      "竞技模式=1",      "竞技等级=100",     "竞技位置=5",          "竞技排名=10",     "竞技定时=假",
      "竞技时间=23:00",  "竞技失败次数=2",   "竞技预留次数=0",      "自动英雄副本=假", "英雄副本起始=4",
      "英雄定时=假",     "英雄时间=23:00",   "英雄物品=假",         "自动主线副本=假", "主线最高副本=真",
      "主线副本ID=0",    "主线执行体力=105", "主线体力=100",        "主线定时=假",     "主线时间=22:00",
      "主线物品=假",     "自动神秘购买=假"};
  for (int i = 1; i <= 30; ++i) lines.push_back("神秘清单_" + std::to_string(i) + "=假");
  for (const char* line :
       {"神秘其他=", "自动帮战=真", "自动仙盟=假", "仙盟塔=0", "自动多人副本=真", "多人副本队伍=假", "多人副本离队=假",
        "多人副本重进=假", "自动群英战=真", "群英战阅历鼓舞=假", "群英战元宝鼓舞=假", "群英战重进=假"}) {
    lines.push_back(line);
  }
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    for (const std::string& line :
         {"自动世界BOSS_" + n + "=真", "BOSS阅历鼓舞_" + n + "=假", "BOSS元宝鼓舞_" + n + "=假",
          "BOSS复活血量_" + n + "=10000", "BOSS元宝复活_" + n + "=0", "BOSS浴火血量_" + n + "=1000",
          "BOSS浴火间隔_" + n + "=0", "BOSS浴火时间_" + n + "=0"}) {
      lines.push_back(line);
    }
  }
  lines.push_back("自动换阵=假");
  lines.push_back("阵型设置={}");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST_F(AccountSettingsTest, MissingFileGivesEveryDefault) {
  const SessionContext session = Loaded();
  const AutoPlaySettings& s = session.settings;
  EXPECT_EQ(s.hotkeyIndex, 0);
  EXPECT_TRUE(s.autoReconnect);
  EXPECT_EQ(s.reconnectLimit, -1);
  EXPECT_EQ(s.arenaPosition, 5);
  EXPECT_EQ(s.mainMissionRunPower, 105);
  EXPECT_EQ(s.towerTime, "20:00");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(s.travelPriority[k], k);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_TRUE(s.worldBossEnabled[k]);
    EXPECT_EQ(s.worldBossReviveHp[k], 10000);
    EXPECT_EQ(s.worldBossRebirthHp[k], 1000);
  }
  ASSERT_TRUE(s.formationPlans.IsObject());
  EXPECT_EQ(s.formationPlans.Size(), 0u);
  EXPECT_FALSE(s.autoDailyQuests);

  // Saving those defaults gives the full file, key for key.
  SessionContext copy = session;
  ASSERT_TRUE(SaveAccountSettings(copy));
  EXPECT_EQ(FileText(), ExpectedDefaultFile());
}

// A value for every stored field that differs from its default, so a key that
// is misspelled, shared or skipped shows as a value that did not come back.
void FillDistinct(AutoPlaySettings& settings) {
  for (const SettingField& field : SettingFields()) {
    std::visit(
        [&](auto target) {
          using T = decltype(target);
          const int number = static_cast<int>(field.slot);
          const int base = number * 1000;
          if constexpr (std::is_same_v<T, bool*>) {
            *target = std::string(field.defaultText) != "真";
          } else if constexpr (std::is_same_v<T, int32_t*>) {
            *target = number % 2 ? -base - 7 : base + 7;
          } else if constexpr (std::is_same_v<T, std::string*>) {
            *target = "值" + std::to_string(number) + " a|b";
          } else if constexpr (std::is_same_v<T, Json*>) {
            *target = Json::Parse("{\"1\":[" + std::to_string(number) + ",\"阵\"]}");
          } else if constexpr (std::is_same_v<T, std::span<bool>>) {
            for (std::size_t k = 0; k < target.size(); ++k) target[k] = (k + static_cast<std::size_t>(number)) % 2 == 0;
          } else {
            for (std::size_t k = 0; k < target.size(); ++k) target[k] = base + static_cast<int>(k) + 1;
          }
        },
        field.ref(settings));
  }
}

// Keys whose control offers a short list or a time get a value it offers,
// still different from the default, so they read back as they were saved.
void KeepToOffers(AutoPlaySettings& settings) {
  for (const SettingKey& key : SettingKeys()) {
    const SettingOffer offer = OfferOfKey(key);
    const SettingRef ref = key.field->ref(settings);
    const int number = static_cast<int>(key.field->slot);
    if (offer.kind == SettingOffer::Kind::ClockTime) {
      *std::get<std::string*>(ref) = "0" + std::to_string(number % 10) + ":" + std::to_string(10 + number % 50);
    } else if (offer.kind == SettingOffer::Kind::Range && offer.high - offer.low < 100) {
      const int64_t fallback = key.field->defaultRule == SettingDefault::ElementNumber
                                   ? static_cast<int64_t>(key.element)
                                   : ParseSettingNumber(key.field->defaultText);
      const auto value = static_cast<int32_t>(offer.low + (fallback - offer.low + 1) % (offer.high - offer.low + 1));
      if (auto* const* single = std::get_if<int32_t*>(&ref)) {
        **single = value;
      } else {
        std::get<std::span<int32_t>>(ref)[key.element - 1] = value;
      }
    }
  }
}

std::string Describe(SettingRef ref) {
  return std::visit(
      [](auto v) -> std::string {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, bool*>) {
          return *v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, int32_t*>) {
          return std::to_string(*v);
        } else if constexpr (std::is_same_v<T, std::string*>) {
          return *v;
        } else if constexpr (std::is_same_v<T, Json*>) {
          return v->ToText();
        } else {
          std::string out;
          for (const auto& e : v) out += std::to_string(e) + ",";
          return out;
        }
      },
      ref);
}

TEST_F(AccountSettingsTest, EveryStoredFieldRoundTripsAndUnstoredOnesStayInMemory) {
  SessionContext saved;
  FillDistinct(saved.settings);
  KeepToOffers(saved.settings);
  saved.settings.iniPath = path_;
  ASSERT_TRUE(SaveAccountSettings(saved));
  // The boss-key window writes the hotkey section; here by hand.
  ASSERT_TRUE(WriteIniString(path_, "热键", "KEY", "0"));
  ASSERT_TRUE(WriteIniString(path_, "热键", "图标", "真"));

  SessionContext loaded;
  loaded.settings.iniPath = path_;
  loaded.settings.heavenlyFortune = true;  // kept by the load, whatever the file says
  LoadAccountSettings(loaded);

  std::set<Slot> slots;
  for (const SettingField& field : SettingFields()) {
    EXPECT_TRUE(slots.insert(field.slot).second) << field.name << " twice";
    const std::string got = Describe(field.ref(loaded.settings));
    const std::string sent = Describe(field.ref(saved.settings));
    if (field.storage == SettingStorage::LoadAndSave) {
      EXPECT_EQ(got, sent) << field.name;
    } else if (field.storage != SettingStorage::LoadOnly && field.slot != Slot::IniPath &&
               field.slot != Slot::HeavenlyFortune) {
      // Never read back: a blank record's value.
      EXPECT_NE(got, sent) << field.name;
    }
  }
  EXPECT_EQ(slots.size(), 103u);
  EXPECT_EQ(*slots.rbegin(), Slot::FormationPlans);
  EXPECT_TRUE(loaded.settings.hideTrayIcon);
  EXPECT_TRUE(loaded.settings.heavenlyFortune);
  EXPECT_TRUE(loaded.settings.materialTargets.IsEmpty());

  // Fields that are not stored leave no trace in the file.
  const std::string text = FileText();
  EXPECT_EQ(text.find("[99,"), std::string::npos);   // materialTargets
  EXPECT_EQ(text.find("[100,"), std::string::npos);  // the spare JSON slot
}

TEST_F(AccountSettingsTest, DamagedOrForeignFilesLoadWhatTheyCan) {
  struct Case {
    const char* what;
    std::string file;
    void (*check)(const AutoPlaySettings&);
  };
  const std::vector<Case> cases = {
      {"unknown keys and sections, junk lines",
       "garbage line\r\n[其他]\r\n送花数量=9\r\n[基本设置]\r\n未知键=1\r\n没有等号的行\r\n自动送花=真\r\n"
       "=空键\r\n送花数量=3\r\n",
       [](const AutoPlaySettings& s) {
         EXPECT_TRUE(s.autoSendFlowers);
         EXPECT_EQ(s.flowerAmount, 3);
         EXPECT_EQ(s.arenaPosition, 5);  // missing: default
       }},
      {"GBK text",
       Utf8ToGb18030("[基本设置]\r\n送花玩家=张三丰\r\n神秘其他=铁剑|布衣\r\n自动奇术=真\r\n六道时间=21:30\r\n"),
       [](const AutoPlaySettings& s) {
         EXPECT_EQ(s.flowerTarget, "张三丰");
         EXPECT_EQ(s.merchantOtherNames, "铁剑|布衣");
         EXPECT_TRUE(s.autoResearch);
         EXPECT_EQ(s.towerTime, "21:30");
       }},
      {"flags other than 真 read as false",
       "[基本设置]\r\n自动重连=1\r\n自动练功=true\r\n自动领奖=\r\n自动帮战=假\r\n自动奇术=真\r\n",
       [](const AutoPlaySettings& s) {
         EXPECT_FALSE(s.autoReconnect);
         EXPECT_FALSE(s.autoPractice);
         EXPECT_FALSE(s.autoClaimRewards);
         EXPECT_FALSE(s.autoFactionWar);
         EXPECT_TRUE(s.autoResearch);
       }},
      {"numbers not numbers, or out of range where no control shows them",
       "[基本设置]\r\n重连次数=abc\r\n暂停时间=12分钟\r\nBOSS复活血量_2=-5\r\nBOSS浴火时间_1=99999999999\r\n"
       "英雄副本起始=\r\n自动九界=真\r\n",
       [](const AutoPlaySettings& s) {
         EXPECT_EQ(s.reconnectLimit, 0);
         EXPECT_EQ(s.reconnectPauseMinutes, 12);
         EXPECT_EQ(s.worldBossRebirthTime[1], std::numeric_limits<int32_t>::max());  // held to the range
         EXPECT_EQ(s.worldBossReviveHp[1], 10000);
         EXPECT_EQ(s.worldBossReviveHp[2], -5);
         EXPECT_EQ(s.heroMissionStartTown, 0);
         EXPECT_TRUE(s.autoNineRegions);
       }},
      {"run power follows the reserve power when absent", "[基本设置]\r\n主线体力=80\r\n",
       [](const AutoPlaySettings& s) {
         EXPECT_EQ(s.mainMissionReservePower, 80);
         EXPECT_EQ(s.mainMissionRunPower, 85);
       }},
      {"formation plans that are not JSON", "[基本设置]\r\n阵型设置={\"1\":[1,2\r\n自动换阵=真\r\n",
       [](const AutoPlaySettings& s) {
         EXPECT_TRUE(s.formationPlans.IsEmpty());
         EXPECT_TRUE(s.autoFormation);
       }},
      {"names match without regard to case, values lose quotes and blanks",
       "[基本设置]\r\n主线副本id = 1203 \r\n送花玩家=\"某人\"\r\n",
       [](const AutoPlaySettings& s) {
         EXPECT_EQ(s.mainMissionId, 1203);
         EXPECT_EQ(s.flowerTarget, "某人");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SessionContext session = Loaded(c.file);
    c.check(session.settings);
  }
}

// One key's value: a single field, or its element of a list.
std::string KeyValue(AutoPlaySettings& settings, const SettingKey& key) {
  return std::visit(
      [&](auto v) -> std::string {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, std::span<int32_t>>) {
          return std::to_string(v[key.element - 1]);
        } else if constexpr (std::is_same_v<T, std::span<bool>>) {
          return v[key.element - 1] ? "true" : "false";
        } else {
          return Describe(v);
        }
      },
      key.field->ref(settings));
}

// One kind of control per group of cases. A value its control cannot show
// is named once in the log with what it will do, and read as the routine
// that uses it reads it; only a value nothing gives a meaning (a number past
// 32 bits, a travel priority above the four kinds, a flower amount the
// server is never sent) reads as the key's default. A fixed list then shows
// nothing, and the line says what its window's 确定 stores in its place.
// What a control offers, and what a control without a fixed choice shows,
// reads as written without a word. The player's name in the file's path may
// hold a "<": the line stays one line.
TEST_F(AccountSettingsTest, ValuesOutsideTheirControlKeepTheirMeaningAndAreNamed) {
  path_ = AccountSettingsPath("12", "<甲>");
  const std::string shownPath = dir_.path() + "/Setting/JB_12_＜甲>.ini";
  struct Case {
    const char* section;
    const char* key;
    const char* stored;
    std::string read;    // the field's value after the load
    std::string logged;  // the log line after "中", or "" for none
  };
  const char* B = kBasicSection;
  const std::string kDefaultOf = "超出可选范围，按默认值";
  const std::string kLater = "使用，保存设置后改写";
  const std::string kNotTime = "不是00:00到23:59的时间，";
  const std::string kBossKeyOk = "；在设置老板键窗口按确定会撤销已注册的老板键，并存为-1";
  const std::vector<Case> cases = {
      // travel priorities: 0 or below skips the priority; above the four
      // reward kinds nothing is named, so the element's default stands
      {B, "仙旅优先_1", "0", "0", "仙旅优先_1=0超出可选范围，仙旅奇缘跳过这一优先顺序；保存设置后存为0"},
      {B, "仙旅优先_3", "-2", "-2", "仙旅优先_3=-2超出可选范围，仙旅奇缘跳过这一优先顺序；保存设置后存为0"},
      {B, "仙旅优先_3", "<1>", "0", "仙旅优先_3=＜1>超出可选范围，仙旅奇缘跳过这一优先顺序；保存设置后存为0"},
      {B, "仙旅优先_3", "9", "3", "仙旅优先_3=9" + kDefaultOf + "3" + kLater},
      {B, "仙旅优先_3", "1", "1", ""},
      // the peach reserve is compared as it stands
      {B, "仙桃剩余", "7", "7", "仙桃剩余=7超出可选范围，仙桃多于7个时才摘；保存设置后存为-1，届时仙桃多于-1个时才摘"},
      {B, "仙桃剩余", "-1", "-1", "仙桃剩余=-1超出可选范围，仙桃多于-1个时才摘；保存设置后存为-1"},
      {B, "仙桃剩余", "99999999999", "0", "仙桃剩余=99999999999" + kDefaultOf + "0" + kLater},
      {B, "仙桃剩余", "2", "2", ""},
      // an incense kind is sent as it stands from VIP 2; a text without a
      // number is 0
      {B, "祭拜类别", "7", "7",
       "祭拜类别=7超出可选范围，VIP2级及以上按类别7上香，以下上白檀香；保存设置后存为0，"
       "届时VIP2级及以上按类别0上香，以下上白檀香"},
      {B, "祭拜类别", "abc", "0", "祭拜类别=abc超出可选范围，VIP2级及以上按类别0上香，以下上白檀香；保存设置后存为0"},
      {B, "祭神类别", "4", "4",
       "祭神类别=4超出可选范围，VIP2级及以上按类别4上香，以下上白檀香；保存设置后存为0，"
       "届时VIP2级及以上按类别0上香，以下上白檀香"},
      {B, "祭拜类别", "3", "3", ""},
      // the other fixed lists
      {B, "竞技位置", "6", "6",
       "竞技位置=6超出可选范围，按对手位置竞技时挑战第6位，没有这一位时不挑战；保存设置后存为0，"
       "届时按对手位置竞技时不挑战"},
      {B, "竞技位置", "0", "0", "竞技位置=0超出可选范围，按对手位置竞技时不挑战；保存设置后存为0"},
      {B, "六道出售", "3", "3", "六道出售=3超出可选范围，爬六道时不出售；保存设置后存为-1"},
      {B, "刷新品质类", "-1", "-1", "刷新品质类=-1超出可选范围，药园不刷新品质；保存设置后存为-1"},
      {B, "送花数量", "4", "1", "送花数量=4" + kDefaultOf + "1" + kLater},
      // the boss-key window's box: any index above 0 is registered, and
      // that window's 确定 takes the key away when its box shows nothing
      {kHotkeySection, "KEY", "13", "13", "KEY=13超出可选范围，老板键注册为F13" + kBossKeyOk},
      {kHotkeySection, "KEY", "40", "40", "KEY=40超出可选范围，没有这个按键，老板键被取消" + kBossKeyOk},
      {kHotkeySection, "KEY", "-1", "-1",
       "KEY=-1超出可选范围，不注册老板键，之前注册的老板键（如有）仍然有效" + kBossKeyOk},
      {kHotkeySection, "KEY", "12", "12", ""},
      // a number edit holds 32-bit numbers
      {B, "竞技等级", "99999999999", "100", "竞技等级=99999999999" + kDefaultOf + "100" + kLater},
      {B, "竞技排名", "-2147483649", "10", "竞技排名=-2147483649" + kDefaultOf + "10" + kLater},
      {B, "竞技排名", "-2147483648", "-2147483648", ""},
      {B, "竞技等级", "12分钟", "12", ""},
      // a start time is cut at its first ":", a missing or non-numeric part 0
      {B, "六道时间", "", "", "六道时间=" + kNotTime + "定时后从00:00起执行"},
      {B, "六道时间", "2300", "2300", "六道时间=2300" + kNotTime + "定时后从00:00起执行"},
      {B, "六道时间", "20", "20", "六道时间=20" + kNotTime + "定时后从00:00起执行"},
      {B, "六道时间", "abc", "abc", "六道时间=abc" + kNotTime + "定时后从00:00起执行"},
      {B, "六道时间", "12:5", "12:5", "六道时间=12:5" + kNotTime + "定时后从12:05起执行"},
      {B, "六道时间", "12:75", "12:75", "六道时间=12:75" + kNotTime + "定时后从13:00起执行"},
      {B, "英雄时间", "24:00", "24:00", "英雄时间=24:00" + kNotTime + "定时后整天都不会执行"},
      {B, "主线时间", "25:99", "25:99", "主线时间=25:99" + kNotTime + "定时后整天都不会执行"},
      {B, "九界时间", "23:60", "23:60", "九界时间=23:60" + kNotTime + "定时后整天都不会执行"},
      {B, "竞技时间", "9:30", "9:30", ""},
      {B, "竞技时间", "00:00", "00:00", ""},
      {B, "竞技时间", "23:59", "23:59", ""},
      // no fixed choice: check boxes, lists from the game, the radio group,
      // free text
      {B, "自动重连", "1", "false", ""},
      {B, "英雄副本起始", "99", "99", ""},
      {B, "竞技模式", "7", "7", ""},
      {B, "送花玩家", "<某人>", "<某人>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    const std::string file = std::string("[") + c.section + "]\r\n" + c.key + "=" + c.stored + "\r\n";
    ClearLog();
    const SessionContext session = Loaded(file);
    const SettingKey* key = nullptr;
    for (const SettingKey& k : SettingKeys()) {
      if (k.key == c.key) key = &k;
    }
    ASSERT_NE(key, nullptr);
    SessionContext copy = session;
    EXPECT_EQ(KeyValue(copy.settings, *key), c.read);
    const std::vector<std::string> none;
    EXPECT_EQ(LogLineTexts(),
              c.logged.empty() ? none : std::vector<std::string>{"[系统]设置文件" + shownPath + "中" + c.logged});
    EXPECT_EQ(FileText(), file) << "the load leaves the file as it was";
  }
}

TEST_F(AccountSettingsTest, EachValueOutsideItsControlIsNamedOnceAndSavedAsItWasRead) {
  const std::string file =
      "[热键]\r\nKEY=40\r\n[基本设置]\r\n祭拜类别=7\r\n六道时间=25:99\r\n竞技等级=99999999999\r\n"
      "仙旅优先_2=0\r\n自动祭拜关公=真\r\n";
  SessionContext session = Loaded(file);
  EXPECT_EQ(session.settings.worshipIncenseKind, 7);
  EXPECT_EQ(session.settings.towerTime, "25:99");
  EXPECT_EQ(session.settings.arenaLevelMargin, 100);
  EXPECT_EQ(session.settings.travelPriority[2], 0);
  EXPECT_EQ(session.settings.hotkeyIndex, 40);
  EXPECT_TRUE(session.settings.autoWorship);
  EXPECT_EQ(LogLineTexts().size(), 5u) << LogText();
  EXPECT_EQ(FileText(), file);

  // The next login reads the same file without naming the values again.
  Loaded();
  EXPECT_EQ(LogLineTexts().size(), 5u);

  // Saving writes what the program read: only the number past 32 bits
  // changes.
  ASSERT_TRUE(SaveAccountSettings(session));
  const IniFile ini = IniFile::Load(path_);
  EXPECT_EQ(ini.Read(kBasicSection, "祭拜类别", ""), "7");
  EXPECT_EQ(ini.Read(kBasicSection, "六道时间", ""), "25:99");
  EXPECT_EQ(ini.Read(kBasicSection, "竞技等级", ""), "100");
  EXPECT_EQ(ini.Read(kBasicSection, "仙旅优先_2", ""), "0");
  const SessionContext saved = Loaded();
  EXPECT_EQ(saved.settings.worshipIncenseKind, 7);
  EXPECT_EQ(saved.settings.towerTime, "25:99");
  EXPECT_EQ(LogLineTexts().size(), 5u);
}

TEST_F(AccountSettingsTest, NumberAndFlagTexts) {
  const std::pair<const char*, int32_t> numbers[] = {{"0", 0},
                                                     {"42", 42},
                                                     {"-7", -7},
                                                     {"+9", 9},
                                                     {" 15", 15},
                                                     {"12ab", 12},
                                                     {"ab12", 0},
                                                     {"", 0},
                                                     {"-", 0},
                                                     {"2147483647", 2147483647},
                                                     {"2147483648", 2147483647},
                                                     {"-2147483648", -2147483647 - 1},
                                                     {"1e3", 1},
                                                     {"00000000000000000000042", 42}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(ParseSettingInt(text), value) << text;
  EXPECT_TRUE(ParseSettingBool("真"));
  for (const char* text : {"假", "", "1", "true", "真真"}) EXPECT_FALSE(ParseSettingBool(text)) << text;
}

TEST_F(AccountSettingsTest, SaveKeepsTheRestOfTheFileAndResetsWrittenOnlyKeys) {
  WriteFile(path_,
            "[热键]\r\nKEY=5\r\n图标=真\r\n[基本设置]\r\n自动仙盟=真\r\n仙盟塔=9\r\n多人副本重进=真\r\n"
            "群英战重进=真\r\n旧版键=保留\r\n[关机]\r\n自动关机=真\r\n关机时间=3\r\n关机强制=假\r\n");
  SessionContext session = Loaded();
  session.settings.flowerTarget = "甲";
  ASSERT_TRUE(SaveAccountSettings(session));
  const IniFile ini = IniFile::Load(path_);
  EXPECT_EQ(ini.Read("热键", "KEY", ""), "5");
  EXPECT_EQ(ini.Read("热键", "图标", ""), "真");
  EXPECT_EQ(ini.Read("关机", "关机时间", ""), "3");
  EXPECT_EQ(ini.Read("基本设置", "旧版键", ""), "保留");
  EXPECT_EQ(ini.Read("基本设置", "送花玩家", ""), "甲");
  EXPECT_EQ(ini.Read("基本设置", "自动仙盟", ""), "假");
  EXPECT_EQ(ini.Read("基本设置", "仙盟塔", ""), "0");
  EXPECT_EQ(ini.Read("基本设置", "多人副本重进", ""), "假");
  EXPECT_EQ(ini.Read("基本设置", "群英战重进", ""), "假");
}

TEST_F(AccountSettingsTest, SavingNeverLeavesAHalfWrittenFile) {
  SessionContext session = Loaded();
  session.settings.autoArena = true;
  ASSERT_TRUE(SaveAccountSettings(session));
  const std::string old = FileText();

  // A crash after the new text went to the temporary file but before the
  // rename: the real file is still the old one, whole.
  WriteFile(path_ + ".tmp", "[基本设置]\r\n自动竞技=假\r\n自动重");
  EXPECT_TRUE(Loaded().settings.autoArena);
  EXPECT_EQ(FileText(), old);

  // The next save goes through and clears the leftover.
  session.settings.arenaMode = 3;
  ASSERT_TRUE(SaveAccountSettings(session));
  EXPECT_EQ(Loaded().settings.arenaMode, 3);
  EXPECT_FALSE(FileExists(path_ + ".tmp"));
  const std::string saved = FileText();

  // A save that cannot write its temporary file reports it and leaves the
  // file as it was.
  std::filesystem::create_directories(path_ + ".tmp");
  session.settings.arenaMode = 2;
  EXPECT_FALSE(SaveAccountSettings(session));
  EXPECT_EQ(FileText(), saved);
  EXPECT_NE(LogText().find("[系统]挂机设置保存失败"), std::string::npos);

  // No path (no account logged in): nothing is written anywhere.
  SessionContext blank;
  EXPECT_FALSE(SaveAccountSettings(blank));
}

// A file that is there but cannot be read: the account loads its defaults,
// and OK's save fails with its log line instead of replacing the file with
// one holding only this section.
TEST_F(AccountSettingsTest, AFileThatCannotBeReadIsKeptAndTheSaveFails) {
  path_ = AccountSettingsPath("12", "<甲>");  // a "<" in the name does not split the line
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  SessionContext session = Loaded();
  EXPECT_EQ(session.settings.arenaPosition, 5);
  session.settings.autoArena = true;
  EXPECT_FALSE(SaveAccountSettings(session));
  EXPECT_EQ(LogLineTexts(),
            std::vector<std::string>{"[系统]挂机设置保存失败：" + dir_.path() + "/Setting/JB_12_＜甲>.ini"});
  EXPECT_TRUE(std::filesystem::is_fifo(path_));
  EXPECT_FALSE(FileExists(path_ + ".tmp"));
}

TEST_F(AccountSettingsTest, FileNameStaysInsideTheSettingFolder) {
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"12", "A"}, "JB_12_A.ini"},
      {{"12", "a/b"}, "JB_12_a_b.ini"},
      {{"..", "x\\y"}, "JB___x_y.ini"},
      {{"7", "张三"}, "JB_7_张三.ini"},
  };
  for (const auto& [names, file] : cases) {
    const std::string path = AccountSettingsPath(names.first, names.second);
    EXPECT_EQ(path, dir_.path() + "/Setting/" + file) << names.second;
  }
}

TEST_F(AccountSettingsTest, BossKeyRegisteredFromTheFile) {
  RecordingHotkeys hotkeys;
  QObject window;
  QObject label(&window);
  TheMainSurface().window = &window;
  TheMainSurface().hotkeyLabel = &label;

  // KEY 3 is F3; the key held from an earlier login is released first.
  G().appInfo.hotkeyId = 41;
  EXPECT_EQ(Loaded("[热键]\r\nKEY=3\r\n").settings.hotkeyIndex, 3);
  EXPECT_EQ(hotkeys.released, std::vector<int32_t>{41});
  ASSERT_EQ(hotkeys.registered.size(), 1u);
  EXPECT_EQ(hotkeys.registered[0], std::make_pair(114, 0));
  EXPECT_EQ(hotkeys.receivers[0], &label);
  EXPECT_EQ(G().appInfo.hotkeyId, 77);

  // KEY 0 or below (or no file): the registration stays as it is.
  for (const char* file : {"[热键]\r\nKEY=0\r\n", "[热键]\r\nKEY=-1\r\n"}) {
    Loaded(file);
    EXPECT_EQ(hotkeys.released.size(), 1u) << file;
    EXPECT_EQ(hotkeys.registered.size(), 1u) << file;
    EXPECT_EQ(G().appInfo.hotkeyId, 77) << file;
  }

  // A failed registration leaves no id.
  hotkeys.nextId = 0;
  Loaded("[热键]\r\nKEY=12\r\n");
  EXPECT_EQ(hotkeys.registered.back(), std::make_pair(123, 0));
  EXPECT_EQ(G().appInfo.hotkeyId, 0);

  // An index past the function keys names no key: the registration in
  // force is released and nothing takes its place; nothing overflows.
  hotkeys.nextId = 5;
  G().appInfo.hotkeyId = 9;
  EXPECT_EQ(Loaded("[热键]\r\nKEY=2147483647\r\n").settings.hotkeyIndex, 2147483647);
  EXPECT_EQ(hotkeys.released.back(), 9);
  EXPECT_EQ(hotkeys.registered.size(), 2u);
  EXPECT_EQ(G().appInfo.hotkeyId, 0);

  // F13 beyond the box's twelve keys is registered as such.
  Loaded("[热键]\r\nKEY=13\r\n");
  EXPECT_EQ(hotkeys.registered.back(), std::make_pair(124, 0));
  EXPECT_EQ(G().appInfo.hotkeyId, 5);

  TheMainSurface().window = nullptr;
  TheMainSurface().hotkeyLabel = nullptr;
}

TEST_F(AccountSettingsTest, WithoutDesktopHotkeysNoKeyIsHeld) {
  Loaded("[热键]\r\nKEY=5\r\n");
  EXPECT_EQ(G().appInfo.hotkeyId, 0);
}

}  // namespace
}  // namespace yz
