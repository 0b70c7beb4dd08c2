#include "engine/settings_window/settings_controls.h"

namespace yz {
namespace {

using K = ControlKind;
using B = Binding;

// Group numbers, used by the rows below.
enum : int {
  kReconnect,
  kBasic,
  kSkills,
  kFarm,
  kDaily,
  kFaction,
  kQuests,
  kArena,
  kTower,
  kNineRegions,
  kHero,
  kMainMission,
  kMaterials,
  kMerchant,
  kFormation,
  kButtons,
};

constexpr FormGroup kGroups[] = {
    {0, "", "（重连间隔3分钟内为连续连接）", true},
    {0, "", "基本", true},
    {0, "", "奇术设置", true},
    {0, "", "药园设置", true},
    {1, "", "日常活动", true},
    {1, "", "帮派活动", true},
    {2, "", "任务设置", true},
    {2, "", "", true},
    {2, "", "六道设置", true},
    {2, "", "九界设置", true},
    {3, "", "英雄副本-[只打已经通过的英雄副本]", true},
    {3, "", "主线副本", true},
    {3, "", "材料收集-[总数=背包和仓库总数]", true},
    {4, "", "神秘商人", true},
    {5, "FormationGroup", "", true},
    {kBelowTabs, "", "", false},
};

constexpr const char* kIncense = "白檀香|苏百合|天木香";
constexpr const char* kRewardKinds = "体力|声望|阅历|铜币";
constexpr const char* kInsight = "阅历鼓舞(优先)";
constexpr const char* kIngot = "元宝鼓舞";

constexpr ControlRow kRows[] = {
    // 基础设置
    {"ReconnectCheck", K::Check, "掉线重连", kReconnect, 0, 0, B::Tick, 4},
    {"", K::Label, "连续连接", kReconnect, 0, 1},
    {"ReconnectLimitEdit", K::Edit, "", kReconnect, 0, 1, B::Int, 5},
    {"", K::Label, "次后，暂停", kReconnect, 0, 1},
    {"ReconnectPauseEdit", K::Edit, "", kReconnect, 0, 1, B::Int, 6},
    {"", K::Label, "分钟(设置小于0：不做限制)", kReconnect, 0, 1},

    {"ClaimRewardsCheck", K::Check, "自动领奖", kBasic, 0, 0, B::Tick, 8},
    {"PracticeCheck", K::Check, "自动练功", kBasic, 0, 0, B::Tick, 10},
    {"FreeFateHuntCheck", K::Check, "免费猎命1次", kBasic, 0, 0, B::Tick, 11},
    {"HeavenlyFortuneCheck", K::Check, "喜从天降", kBasic, 0, 1, B::Tick, 7},
    {"ResearchCheck", K::Check, "升级奇术", kBasic, 0, 1, B::Tick, 57},
    {"LuckyRollCheck", K::Check, "吉星高照", kBasic, 0, 1, B::Tick, 15},

    {"SendFlowersCheck", K::Check, "自动送花", kSkills, 0, 0, B::Tick, 58},
    {"FlowerAmountBox", K::Combo, "1朵|9朵|99朵", kSkills, 0, 0, B::IndexPlus1, 59},
    {"", K::Label, "指定好友:", kSkills, 0, 1},
    {"FlowerTargetEdit", K::Edit, "", kSkills, 0, 1, B::Text, 60},
    {"ZodiacCheck", K::Check, "十二生肖", kSkills, 0, 2, B::Tick, 18},
    {"", K::Label, "失败次数:", kSkills, 0, 2},
    {"ZodiacDefeatEdit", K::Edit, "", kSkills, 0, 2, B::Int, 19},
    {"PeachCheck", K::Check, "自动摘桃", kSkills, 0, 3, B::Tick, 16},
    {"", K::Label, "剩余仙桃:", kSkills, 0, 3},
    {"PeachReserveBox", K::Combo, "0个|1个|2个", kSkills, 0, 3, B::Index, 17},
    {"WorshipCheck", K::Check, "关公上香", kSkills, 0, 4, B::Tick, 63},
    {"WorshipKindBox", K::Combo, kIncense, kSkills, 0, 4, B::IndexPlus1, 64},
    {"TravelEventCheck", K::Check, "仙旅奇缘", kSkills, 1, 0, B::Tick, 12},
    {"", K::Label, "优先顺序", kSkills, 1, 1},
    {"TravelPriorityBox1", K::Combo, kRewardKinds, kSkills, 1, 2, B::IndexPlus1, 13, 1},
    {"TravelPriorityBox2", K::Combo, kRewardKinds, kSkills, 1, 2, B::IndexPlus1, 13, 2},
    {"TravelPriorityBox3", K::Combo, kRewardKinds, kSkills, 1, 3, B::IndexPlus1, 13, 3},
    {"TravelPriorityBox4", K::Combo, kRewardKinds, kSkills, 1, 3, B::IndexPlus1, 13, 4},

    {"FarmCheck", K::Check, "药园种植", kFarm, 0, 0, B::Tick, 93},
    {"", K::Label, "经验伙伴1：", kFarm, 0, 1},
    {"ExpTreePartner1Box", K::Combo, "随机伙伴", kFarm, 0, 1, B::Value, 94},
    {"", K::Label, "经验伙伴2：", kFarm, 0, 2},
    {"ExpTreePartner2Box", K::Combo, "随机伙伴", kFarm, 0, 2, B::Value, 95},
    {"", K::Label, "购买仙露：", kFarm, 0, 3},
    {"DewPurchaseEdit", K::Edit, "", kFarm, 0, 3, B::Int, 98},
    {"", K::Label, "次", kFarm, 0, 3},
    {"SeedRefreshTreeBox", K::Combo, "不刷新品质|刷新发财树|刷新经验树", kFarm, 0, 4, B::Index, 97},
    {"", K::Label, "刷新次数：", kFarm, 0, 4},
    {"SeedRefreshCountEdit", K::Edit, "", kFarm, 0, 4, B::Int, 96},
    {"", K::Label, "次", kFarm, 0, 4},
    {"", K::Label, "说明：当经验伙伴1等级=主角等级时，将用经验伙伴2种植", kFarm, 0, 5},

    // 活动设置
    {"CampWarCheck", K::Check, "自动阵营战", kDaily, 0, 0, B::Tick, 77},
    {"CampWarInsightInspireCheck", K::Check, kInsight, kDaily, 0, 0, B::Tick, 80},
    {"CampWarIngotInspireCheck", K::Check, kIngot, kDaily, 0, 0, B::Tick, 79},
    {"Boss2Check", K::Check, "自动赤炎兽", kDaily, 0, 1, B::Tick, 81, 2},
    {"Boss2InsightInspireCheck", K::Check, kInsight, kDaily, 0, 1, B::Tick, 83, 2},
    {"Boss2IngotInspireCheck", K::Check, kIngot, kDaily, 0, 1, B::Tick, 82, 2},
    {"Boss1Check", K::Check, "自动擎天木", kDaily, 0, 2, B::Tick, 81, 1},
    {"Boss1InsightInspireCheck", K::Check, kInsight, kDaily, 0, 2, B::Tick, 83, 1},
    {"Boss1IngotInspireCheck", K::Check, kIngot, kDaily, 0, 2, B::Tick, 82, 1},
    {"MultiMissionCheck", K::Check, "魔王副本战斗", kDaily, 0, 3, B::Tick, 73},
    {"MultiMissionOwnTeamCheck", K::Check, "允许自建队伍", kDaily, 0, 3, B::Tick, 74},
    {"MultiMissionLeaveCheck", K::Check, "超时1分钟离队", kDaily, 0, 3, B::Tick, 76},

    {"FactionIncenseCheck", K::Check, "帮派上香", kFaction, 0, 0, B::Tick, 61},
    {"FactionIncenseKindBox", K::Combo, kIncense, kFaction, 0, 0, B::IndexPlus1, 62},
    {"SevenStarSealCheck", K::Check, "七星封魔", kFaction, 0, 1, B::Tick, 65},
    {"Boss3Check", K::Check, "自动刀疤兔", kFaction, 0, 2, B::Tick, 81, 3},
    {"Boss3InsightInspireCheck", K::Check, kInsight, kFaction, 0, 2, B::Tick, 83, 3},
    {"Boss3IngotInspireCheck", K::Check, kIngot, kFaction, 0, 2, B::Tick, 82, 3},
    {"FactionLuckyRollCheck", K::Check, "吉星高照", kFaction, 0, 3, B::Tick, 66},
    {"FactionWarCheck", K::Check, "参加帮战", kFaction, 0, 3, B::Tick, 70},

    // 战斗设置
    {"MainQuestsCheck", K::Check, "主线任务", kQuests, 0, 0, B::Tick, 30},
    {"SideQuestsCheck", K::Check, "支线任务", kQuests, 0, 0, B::Tick, 31},
    {"EliteQuestsCheck", K::Check, "精英任务", kQuests, 0, 0, B::Tick, 32},
    {"SkipQuestRewardsCheck", K::Check, "不领奖励", kQuests, 0, 0, B::Tick, 34},

    {"ArenaCheck", K::Check, "竞技挑战", kArena, 0, 0, B::Tick, 35},
    {"ArenaModeRadio1", K::Radio, "对手等级 ≤ 自己等级 +", kArena, 0, 1, B::RadioIs, 36, 1},
    {"ArenaLevelEdit", K::Edit, "", kArena, 0, 1, B::Int, 37},
    {"", K::Label, "时挑战", kArena, 0, 1},
    {"ArenaModeRadio2", K::Radio, "对手位置", kArena, 0, 2, B::RadioIs, 36, 2},
    {"ArenaPositionBox", K::Combo, "第一位|第二位|第三位|第四位|第五位", kArena, 0, 2, B::IndexPlus1, 38},
    {"ArenaModeRadio3", K::Radio, "竞技排名 ≤", kArena, 0, 3, B::RadioElse, 36, 3},
    {"ArenaRankEdit", K::Edit, "", kArena, 0, 3, B::Int, 39},
    {"", K::Label, "时挑战", kArena, 0, 3},
    {"ArenaTimedCheck", K::Check, "定时", kArena, 0, 4, B::Tick, 41},
    {"ArenaTimeEdit", K::Edit, "", kArena, 0, 4, B::Text, 42},
    {"", K::Label, "预留竞技次数", kArena, 0, 5},
    {"ArenaReserveEdit", K::Edit, "", kArena, 0, 5, B::Int, 43},
    {"", K::Label, "次", kArena, 0, 5},
    {"", K::Label, "挑战某人失败", kArena, 0, 6},
    {"ArenaFailEdit", K::Edit, "", kArena, 0, 6, B::Int, 40},
    {"", K::Label, "次后不再挑战", kArena, 0, 6},

    {"TowerCheck", K::Check, "爬六道", kTower, 0, 0, B::Tick, 20},
    {"TowerSellBox", K::Combo, "不出售|蓝色灵件|蓝紫灵件", kTower, 0, 0, B::Index, 21},
    {"TowerHold25Check", K::Check, "卡第25层", kTower, 0, 0, B::Tick, 22},
    {"", K::Label, "战败数:", kTower, 0, 1},
    {"TowerDefeatEdit", K::Edit, "", kTower, 0, 1, B::Int, 23},
    {"TowerTimedCheck", K::Check, "定时", kTower, 0, 1, B::Tick, 24},
    {"TowerTimeEdit", K::Edit, "", kTower, 0, 1, B::Text, 25},

    {"NineRegionsCheck", K::Check, "打九界", kNineRegions, 0, 0, B::Tick, 26},
    {"", K::Label, "战败数:", kNineRegions, 0, 0},
    {"NineRegionsDefeatEdit", K::Edit, "", kNineRegions, 0, 0, B::Int, 27},
    {"NineRegionsTimedCheck", K::Check, "定时", kNineRegions, 0, 0, B::Tick, 28},
    {"NineRegionsTimeEdit", K::Edit, "", kNineRegions, 0, 0, B::Text, 29},

    // 副本设置
    {"HeroMissionCheck", K::Check, "挑战英雄副本", kHero, 0, 0, B::Tick, 44},
    {"", K::Label, "起始城市：", kHero, 0, 0},
    {"HeroStartTownBox", K::Combo, "", kHero, 0, 0, B::Value, 45},
    {"HeroTimedCheck", K::Check, "定时", kHero, 0, 1, B::Tick, 46},
    {"HeroTimeEdit", K::Edit, "", kHero, 0, 1, B::Text, 47},
    {"HeroSellDropsCheck", K::Check, "自动出售扫荡掉落物品", kHero, 0, 1, B::Tick, 48},

    {"MainMissionCheck", K::Check, "挑战普通副本", kMainMission, 0, 0, B::Tick, 49},
    {"", K::Label, "体力 ≥", kMainMission, 0, 1},
    {"MainRunPowerEdit", K::Edit, "", kMainMission, 0, 1, B::Int, 52},
    {"", K::Label, "时执行，预留体力：", kMainMission, 0, 1},
    {"MainReservePowerEdit", K::Edit, "", kMainMission, 0, 1, B::Int, 53},
    {"MainTimedCheck", K::Check, "定时", kMainMission, 0, 2, B::Tick, 54},
    {"MainTimeEdit", K::Edit, "", kMainMission, 0, 2, B::Text, 55},
    {"MainSellDropsCheck", K::Check, "自动出售扫荡掉落物品", kMainMission, 0, 2, B::Tick, 56},
    {"MainCustomRadio", K::Radio, "自定义", kMainMission, 0, 3, B::RadioElse, 50, 0},
    {"MainHighestRadio", K::Radio, "当前最高副本", kMainMission, 0, 3, B::RadioIs, 50, 1},
    {"", K::Label, "副本城市：", kMainMission, 0, 4},
    {"MainTownBox", K::Combo, "", kMainMission, 0, 4},
    {"", K::Label, "副本：", kMainMission, 0, 4},
    {"MainMissionBox", K::Combo, "", kMainMission, 0, 4, B::MissionId, 51},
    {"PassedOnlyCheck", K::Check, "仅显示已过副本", kMainMission, 0, 5},

    {"MaterialList", K::Table, "名称|数量", kMaterials, 0, 0, B::MaterialRows, 99},
    {"", K::Label, "套装/丹药:", kMaterials, 0, 1},
    {"MaterialSetBox", K::Combo, "", kMaterials, 0, 1},
    {"", K::Label, "总套数:", kMaterials, 0, 2},
    {"MaterialCountEdit", K::Edit, "1", kMaterials, 0, 2},
    {"AddMaterialButton", K::Button, "添加任务", kMaterials, 0, 2},
    {"", K::Label, "修改数量:", kMaterials, 0, 3},
    {"MaterialModifyCountEdit", K::Edit, "1", kMaterials, 0, 3},
    {"ModifyMaterialButton", K::Button, "修改数量", kMaterials, 0, 3},
    {"DeleteMaterialButton", K::Button, "删除任务", kMaterials, 0, 3},

    // 神秘设置
    {"MerchantBuyCheck", K::Check, "购买神秘", kMerchant, 0, 0, B::Tick, 67},
    {"MerchantGroupList", K::CheckList,
     "丹药1~3品|丹药4~5品|丹药6品|丹药7品|丹药8品|丹药9品|葫芦1~3品|葫芦4~5品|葫芦6品|葫芦7品|葫芦8品|葫芦9品|"
     "装备Lv.20|装备Lv.40|装备Lv.60|装备Lv.70|装备Lv.80|装备Lv.90|装备Lv.100|装备Lv.110|装备Lv.120|装备Lv.130|"
     "装备Lv.140|装备Lv.145|装备Lv.150|装备Lv.155|装备Lv.160|装备Lv.165|装备Lv.170|装备Lv.175",
     kMerchant, 0, 1, B::TickList, 68},
    {"MerchantNamesEdit", K::Notes, "", kMerchant, 0, 1},
    {"", K::Label, "其他:", kMerchant, 0, 2},
    {"MerchantOtherEdit", K::Edit, "", kMerchant, 0, 2, B::Text, 69},
    {"", K::Label, "例如:马鬃|二品法术丹|声望|铜钱|阅历x4000|灵石|境界点", kMerchant, 0, 3},
    {"", K::Label, "注意：后面不加[x数字]格式的，只要名称相同就购买", kMerchant, 0, 4},

    // 换阵设置: the role boxes stand in a 3 x 3 grid, positions 1-3 down the
    // right-hand column, 4-6 in the middle and 7-9 on the left.
    {"AutoFormationCheck", K::Check, "启用自动换阵", kFormation, 0, 0, B::Tick, 101},
    {"FormationList", K::CheckList,
     "默认阵型|任务挂机|群英战|魔王副本|赤炎兽|擎天木|刀疤兔|竞技挑战|仙桃挑战|六道轮回|拦截取经|十二生肖|九界挑战",
     kFormation, 0, 1, B::PlanTicks, 102},
    {"FormationRoleBox7", K::Combo, "--", kFormation, 1, 0},
    {"FormationRoleBox4", K::Combo, "--", kFormation, 1, 0},
    {"FormationRoleBox1", K::Combo, "--", kFormation, 1, 0},
    {"FormationRoleBox8", K::Combo, "--", kFormation, 1, 1},
    {"FormationRoleBox5", K::Combo, "--", kFormation, 1, 1},
    {"FormationRoleBox2", K::Combo, "--", kFormation, 1, 1},
    {"FormationRoleBox9", K::Combo, "--", kFormation, 1, 2},
    {"FormationRoleBox6", K::Combo, "--", kFormation, 1, 2},
    {"FormationRoleBox3", K::Combo, "--", kFormation, 1, 2},
    {"", K::Label, "主角技能(需激活)：", kFormation, 1, 3},
    {"SkillBox", K::Combo,
     "无技能|圣光|背水一战|回旋击|血镇|刹那芳华|落井下石|排山倒海|混沌镇压|强攻|无中生有|恃强凌弱|穷追猛打|"
     "圣光2|背水一战2|回旋击2|血镇2|刹那芳华2|落井下石2|排山倒海2|混沌镇压2|强攻2|无中生有2|恃强凌弱2|穷追猛打2",
     kFormation, 1, 4},
    {"SaveFormationButton", K::Button, "保存阵型", kFormation, 1, 5},
    {"", K::Label, "注意：", kFormation, 1, 6},
    {"", K::Label, "项目未设置阵型或未勾选的，将使用默认阵型", kFormation, 1, 7},
    {"", K::Label, "技能一定要确认好已经激活才能用", kFormation, 1, 8},

    {"SoundAlertCheck", K::Check, "播放声音提醒", kButtons, 0, 0, B::Tick, 3},
    {"OkButton", K::Button, "确定", kButtons, 0, 0},
    {"CancelButton", K::Button, "取消", kButtons, 0, 0},
};

const FormTable kTable{kGroups, kRows};

}  // namespace

const FormTable& SettingsControls() { return kTable; }

}  // namespace yz
