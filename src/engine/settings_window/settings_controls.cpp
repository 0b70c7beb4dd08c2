/*
 * Describes the whole settings window as constant data. kGroups lists the group boxes and the page
 * each lands on, and kRows lists every control with its object name, its text, a {group, middle
 * index, line} spot and, for most rows, the Slot it loads from and stores to. SettingsControls
 * hands both arrays out as one FormTable: the window lays it out with BuildFormGroups and binds
 * its fields with FormControls. Object names are also what BindSettingsWindowControls looks
 * controls up by, so renaming a row can stop the window from opening. Item lists are strings split
 * on "|".
 */
#include "engine/settings_window/settings_controls.h"

namespace yz {
namespace {

using namespace form;

// Group numbers, used by the rows below.
enum : int {
  kReconnect,
  // Page 0: six checks, three to a line, each bound with Tick to its own Slot.
  kBasic,
  // Page 0, titled 奇术设置, though it holds flowers, zodiac, peach and worship rows. It is one of the
  // two groups whose rows use a middle index of 1, here for the travel-event check and its four
  // priority boxes.
  kSkills,
  // Page 0. Both partner boxes start with the single item 随机伙伴 and are bound with Value.
  // OnSettingsWindowCreated runs FillExpTreePartnerBoxes before fields_.LoadAll, so the boxes are
  // filled before their values are loaded.
  kFarm,
  // First group of page 1. The world boss rows pass a number to Tick: 赤炎兽 uses 2 and 擎天木 uses 1,
  // while 刀疤兔 with 3 sits in the faction group.
  kDaily,
  // Page 1. The incense box shares kIncense with the worship box on page 0.
  kFaction,
  // Page 2: four quest checks on one line.
  kQuests,
  // Page 2, with an empty title. Three radios share Slot::ArenaMode: the first two use RadioIs
  // with 1 and 2, and the third uses RadioElse with 3.
  kArena,
  kTower,
  kNineRegions,
  // First group of page 3. The start-town box has no items in its row and is bound with Value.
  // FillMissionTownBoxes runs before LoadAll, so the box has items when its value is loaded.
  kHero,
  // Page 3. MainTownBox and PassedOnlyCheck have no Slot; activating or clicking them runs
  // OnMainTownBoxItemSelected through RunWaiting. The mission box is bound with MissionId. The two
  // radios share Slot::MainMissionHighest, using RadioElse with 0 and RadioIs with 1.
  kMainMission,
  // Page 3. The list is bound with MaterialRows, and both count edits start with the text "1". The
  // three buttons have no Slot and go to the material handlers connected in ConnectEditors.
  kMaterials,
  // Page 4. MerchantNamesEdit has no Slot; the window rewrites it from MerchantGroupNames once
  // while opening, and again whenever a list item changes after filling ends.
  kMerchant,
  // Page 5. Its object name FormationGroup lets BindSettingsWindowControls find it, and the
  // constructor sets its title to " ". Its middle index 1 holds the 3 x 3 role grid, where each
  // line lists its boxes left to right.
  kFormation,
  // Page kBelowTabs (6). BuildSettingsForm puts it under the tab control with a fixed height of
  // 446 - 368 - 4 = 74 pixels, where 4 is (456 - 448) / 2.
  kButtons,
};

// clang-format off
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
// clang-format on

constexpr const char* kIncense = "白檀香|苏百合|天木香";
// The four travel-priority boxes share this list. After a box is activated, the window passes all
// four current indexes to ResolveTravelPriority and resets each box whose resolved index differs.
constexpr const char* kRewardKinds = "体力|声望|阅历|铜币";
// Shared label for the camp-war row and the three world-boss rows; the ingot label below is shared
// by the same four rows.
constexpr const char* kInsight = "阅历鼓舞(优先)";
constexpr const char* kIngot = "元宝鼓舞";
// Thirty names, matching kMerchantGroupCount. List item i - 1 is read into ticked[i - 1], which
// MerchantGroupNames looks up under table key i, so the order here must follow the table's group
// numbers.
constexpr const char* kMerchantGroups =
    "丹药1~3品|丹药4~5品|丹药6品|丹药7品|丹药8品|丹药9品|葫芦1~3品|葫芦4~5品|葫芦6品|葫芦7品|葫芦8品|葫芦9品|"
    "装备Lv.20|装备Lv.40|装备Lv.60|装备Lv.70|装备Lv.80|装备Lv.90|装备Lv.100|装备Lv.110|装备Lv.120|装备Lv.130|"
    "装备Lv.140|装备Lv.145|装备Lv.150|装备Lv.155|装备Lv.160|装备Lv.165|装备Lv.170|装备Lv.175";
// Thirteen names, matching kFormationPlanCount, with the default formation listed first.
constexpr const char* kPlanNames =
    "默认阵型|任务挂机|群英战|魔王副本|赤炎兽|擎天木|刀疤兔|竞技挑战|仙桃挑战|六道轮回|拦截取经|十二生肖|九界挑战";
// 无技能 followed by twelve skills, then the same twelve ending in "2": 25 items in all. SkillBox,
// like the role boxes, has no Slot in its row.
constexpr const char* kSkillNames =
    "无技能|圣光|背水一战|回旋击|血镇|刹那芳华|落井下石|排山倒海|混沌镇压|强攻|无中生有|恃强凌弱|穷追猛打|"
    "圣光2|背水一战2|回旋击2|血镇2|刹那芳华2|落井下石2|排山倒海2|混沌镇压2|强攻2|无中生有2|恃强凌弱2|穷追猛打2";

// clang-format off
constexpr ControlRow kRows[] = {
    // 基础设置
    Check("ReconnectCheck", "掉线重连", {kReconnect, 0, 0}, Tick(Slot::AutoReconnect)),
    Label("连续连接", {kReconnect, 0, 1}),
    Edit("ReconnectLimitEdit", {kReconnect, 0, 1}, Int(Slot::ReconnectLimit)),
    Label("次后，暂停", {kReconnect, 0, 1}),
    Edit("ReconnectPauseEdit", {kReconnect, 0, 1}, Int(Slot::ReconnectPauseMinutes)),
    Label("分钟", {kReconnect, 0, 1}),
    // On a line of its own: beside the two number edits it would not fit.
    Label("(设置小于0：不做限制)", {kReconnect, 0, 2}),

    Check("ClaimRewardsCheck", "自动领奖", {kBasic, 0, 0}, Tick(Slot::AutoClaimRewards)),
    Check("PracticeCheck", "自动练功", {kBasic, 0, 0}, Tick(Slot::AutoPractice)),
    Check("FreeFateHuntCheck", "免费猎命1次", {kBasic, 0, 0}, Tick(Slot::AutoFreeFateHunt)),
    Check("HeavenlyFortuneCheck", "喜从天降", {kBasic, 0, 1}, Tick(Slot::HeavenlyFortune)),
    Check("ResearchCheck", "升级奇术", {kBasic, 0, 1}, Tick(Slot::AutoResearch)),
    Check("LuckyRollCheck", "吉星高照", {kBasic, 0, 1}, Tick(Slot::AutoLuckyRoll)),

    Check("SendFlowersCheck", "自动送花", {kSkills, 0, 0}, Tick(Slot::AutoSendFlowers)),
    Combo("FlowerAmountBox", "1朵|9朵|99朵", {kSkills, 0, 0}, IndexPlus1(Slot::FlowerAmount)),
    Label("指定好友:", {kSkills, 0, 1}),
    Edit("FlowerTargetEdit", {kSkills, 0, 1}, Text(Slot::FlowerTarget)),
    Check("ZodiacCheck", "十二生肖", {kSkills, 0, 2}, Tick(Slot::AutoZodiac)),
    Label("失败次数:", {kSkills, 0, 2}),
    Edit("ZodiacDefeatEdit", {kSkills, 0, 2}, Int(Slot::ZodiacDefeatLimit)),
    Check("PeachCheck", "自动摘桃", {kSkills, 0, 3}, Tick(Slot::AutoPeach)),
    Label("剩余仙桃:", {kSkills, 0, 3}),
    Combo("PeachReserveBox", "0个|1个|2个", {kSkills, 0, 3}, Index(Slot::PeachReserve)),
    Check("WorshipCheck", "关公上香", {kSkills, 0, 4}, Tick(Slot::AutoWorship)),
    Combo("WorshipKindBox", kIncense, {kSkills, 0, 4}, IndexPlus1(Slot::WorshipIncenseKind)),
    Check("TravelEventCheck", "仙旅奇缘", {kSkills, 1, 0}, Tick(Slot::AutoTravelEvent)),
    Label("优先顺序", {kSkills, 1, 1}),
    Combo("TravelPriorityBox1", kRewardKinds, {kSkills, 1, 2}, IndexPlus1(Slot::TravelPriority, 1)),
    Combo("TravelPriorityBox2", kRewardKinds, {kSkills, 1, 2}, IndexPlus1(Slot::TravelPriority, 2)),
    Combo("TravelPriorityBox3", kRewardKinds, {kSkills, 1, 3}, IndexPlus1(Slot::TravelPriority, 3)),
    Combo("TravelPriorityBox4", kRewardKinds, {kSkills, 1, 3}, IndexPlus1(Slot::TravelPriority, 4)),

    Check("FarmCheck", "药园种植", {kFarm, 0, 0}, Tick(Slot::AutoFarm)),
    Label("经验伙伴1：", {kFarm, 0, 1}),
    Combo("ExpTreePartner1Box", "随机伙伴", {kFarm, 0, 1}, Value(Slot::ExpTreePartner1)),
    Label("经验伙伴2：", {kFarm, 0, 2}),
    Combo("ExpTreePartner2Box", "随机伙伴", {kFarm, 0, 2}, Value(Slot::ExpTreePartner2)),
    Label("购买仙露：", {kFarm, 0, 3}),
    Edit("DewPurchaseEdit", {kFarm, 0, 3}, Int(Slot::DewPurchaseCount)),
    Label("次", {kFarm, 0, 3}),
    Combo("SeedRefreshTreeBox", "不刷新品质|刷新发财树|刷新经验树", {kFarm, 0, 4}, Index(Slot::SeedRefreshTree)),
    Label("刷新次数：", {kFarm, 0, 4}),
    Edit("SeedRefreshCountEdit", {kFarm, 0, 4}, Int(Slot::SeedRefreshCount)),
    Label("次", {kFarm, 0, 4}),
    Label("说明：当经验伙伴1等级=主角等级时，将用经验伙伴2种植", {kFarm, 0, 5}),

    // 活动设置
    Check("CampWarCheck", "自动阵营战", {kDaily, 0, 0}, Tick(Slot::AutoCampWar)),
    Check("CampWarInsightInspireCheck", kInsight, {kDaily, 0, 0}, Tick(Slot::CampWarInsightInspire)),
    Check("CampWarIngotInspireCheck", kIngot, {kDaily, 0, 0}, Tick(Slot::CampWarIngotInspire)),
    Check("Boss2Check", "自动赤炎兽", {kDaily, 0, 1}, Tick(Slot::WorldBossEnabled, 2)),
    Check("Boss2InsightInspireCheck", kInsight, {kDaily, 0, 1}, Tick(Slot::WorldBossInsightInspire, 2)),
    Check("Boss2IngotInspireCheck", kIngot, {kDaily, 0, 1}, Tick(Slot::WorldBossIngotInspire, 2)),
    Check("Boss1Check", "自动擎天木", {kDaily, 0, 2}, Tick(Slot::WorldBossEnabled, 1)),
    Check("Boss1InsightInspireCheck", kInsight, {kDaily, 0, 2}, Tick(Slot::WorldBossInsightInspire, 1)),
    Check("Boss1IngotInspireCheck", kIngot, {kDaily, 0, 2}, Tick(Slot::WorldBossIngotInspire, 1)),
    Check("MultiMissionCheck", "魔王副本战斗", {kDaily, 0, 3}, Tick(Slot::AutoMultiMission)),
    Check("MultiMissionOwnTeamCheck", "允许自建队伍", {kDaily, 0, 3}, Tick(Slot::MultiMissionOwnTeam)),
    Check("MultiMissionLeaveCheck", "超时1分钟离队", {kDaily, 0, 3}, Tick(Slot::MultiMissionLeaveOnTimeout)),

    Check("FactionIncenseCheck", "帮派上香", {kFaction, 0, 0}, Tick(Slot::AutoFactionIncense)),
    Combo("FactionIncenseKindBox", kIncense, {kFaction, 0, 0}, IndexPlus1(Slot::FactionIncenseKind)),
    Check("SevenStarSealCheck", "七星封魔", {kFaction, 0, 1}, Tick(Slot::AutoSevenStarSeal)),
    Check("Boss3Check", "自动刀疤兔", {kFaction, 0, 2}, Tick(Slot::WorldBossEnabled, 3)),
    Check("Boss3InsightInspireCheck", kInsight, {kFaction, 0, 2}, Tick(Slot::WorldBossInsightInspire, 3)),
    Check("Boss3IngotInspireCheck", kIngot, {kFaction, 0, 2}, Tick(Slot::WorldBossIngotInspire, 3)),
    Check("FactionLuckyRollCheck", "吉星高照", {kFaction, 0, 3}, Tick(Slot::AutoFactionLuckyRoll)),
    Check("FactionWarCheck", "参加帮战", {kFaction, 0, 3}, Tick(Slot::AutoFactionWar)),

    // 战斗设置
    Check("MainQuestsCheck", "主线任务", {kQuests, 0, 0}, Tick(Slot::AutoMainQuests)),
    Check("SideQuestsCheck", "支线任务", {kQuests, 0, 0}, Tick(Slot::AutoSideQuests)),
    Check("EliteQuestsCheck", "精英任务", {kQuests, 0, 0}, Tick(Slot::AutoEliteQuests)),
    Check("SkipQuestRewardsCheck", "不领奖励", {kQuests, 0, 0}, Tick(Slot::SkipQuestRewards)),

    Check("ArenaCheck", "竞技挑战", {kArena, 0, 0}, Tick(Slot::AutoArena)),
    Radio("ArenaModeRadio1", "对手等级 ≤ 自己等级 +", {kArena, 0, 1}, RadioIs(Slot::ArenaMode, 1)),
    Edit("ArenaLevelEdit", {kArena, 0, 1}, Int(Slot::ArenaLevelMargin)),
    Label("时挑战", {kArena, 0, 1}),
    Radio("ArenaModeRadio2", "对手位置", {kArena, 0, 2}, RadioIs(Slot::ArenaMode, 2)),
    Combo("ArenaPositionBox", "第一位|第二位|第三位|第四位|第五位", {kArena, 0, 2}, IndexPlus1(Slot::ArenaPosition)),
    Radio("ArenaModeRadio3", "竞技排名 ≤", {kArena, 0, 3}, RadioElse(Slot::ArenaMode, 3)),
    Edit("ArenaRankEdit", {kArena, 0, 3}, Int(Slot::ArenaRankLimit)),
    Label("时挑战", {kArena, 0, 3}),
    Check("ArenaTimedCheck", "定时", {kArena, 0, 4}, Tick(Slot::ArenaTimed)),
    Edit("ArenaTimeEdit", {kArena, 0, 4}, Time(Slot::ArenaTime)),
    Label("预留竞技次数", {kArena, 0, 5}),
    Edit("ArenaReserveEdit", {kArena, 0, 5}, Int(Slot::ArenaReserveCount)),
    Label("次", {kArena, 0, 5}),
    Label("挑战某人失败", {kArena, 0, 6}),
    Edit("ArenaFailEdit", {kArena, 0, 6}, Int(Slot::ArenaFailLimit)),
    Label("次后不再挑战", {kArena, 0, 6}),

    Check("TowerCheck", "爬六道", {kTower, 0, 0}, Tick(Slot::AutoTower)),
    Combo("TowerSellBox", "不出售|蓝色灵件|蓝紫灵件", {kTower, 0, 0}, Index(Slot::TowerSellMode)),
    Check("TowerHold25Check", "卡第25层", {kTower, 0, 0}, Tick(Slot::TowerHoldAt25)),
    Label("战败数:", {kTower, 0, 1}),
    Edit("TowerDefeatEdit", {kTower, 0, 1}, Int(Slot::TowerDefeatLimit)),
    Check("TowerTimedCheck", "定时", {kTower, 0, 1}, Tick(Slot::TowerTimed)),
    Edit("TowerTimeEdit", {kTower, 0, 1}, Time(Slot::TowerTime)),

    Check("NineRegionsCheck", "打九界", {kNineRegions, 0, 0}, Tick(Slot::AutoNineRegions)),
    Label("战败数:", {kNineRegions, 0, 0}),
    Edit("NineRegionsDefeatEdit", {kNineRegions, 0, 0}, Int(Slot::NineRegionsDefeatLimit)),
    Check("NineRegionsTimedCheck", "定时", {kNineRegions, 0, 0}, Tick(Slot::NineRegionsTimed)),
    Edit("NineRegionsTimeEdit", {kNineRegions, 0, 0}, Time(Slot::NineRegionsTime)),

    // 副本设置
    Check("HeroMissionCheck", "挑战英雄副本", {kHero, 0, 0}, Tick(Slot::AutoHeroMission)),
    Label("起始城市：", {kHero, 0, 0}),
    Combo("HeroStartTownBox", "", {kHero, 0, 0}, Value(Slot::HeroMissionStartTown)),
    Check("HeroTimedCheck", "定时", {kHero, 0, 1}, Tick(Slot::HeroMissionTimed)),
    Edit("HeroTimeEdit", {kHero, 0, 1}, Time(Slot::HeroMissionTime)),
    Check("HeroSellDropsCheck", "自动出售扫荡掉落物品", {kHero, 0, 1}, Tick(Slot::HeroMissionSellDrops)),

    Check("MainMissionCheck", "挑战普通副本", {kMainMission, 0, 0}, Tick(Slot::AutoMainMission)),
    Label("体力 ≥", {kMainMission, 0, 1}),
    Edit("MainRunPowerEdit", {kMainMission, 0, 1}, Int(Slot::MainMissionRunPower)),
    Label("时执行，预留体力：", {kMainMission, 0, 1}),
    Edit("MainReservePowerEdit", {kMainMission, 0, 1}, Int(Slot::MainMissionReservePower)),
    Check("MainTimedCheck", "定时", {kMainMission, 0, 2}, Tick(Slot::MainMissionTimed)),
    Edit("MainTimeEdit", {kMainMission, 0, 2}, Time(Slot::MainMissionTime)),
    Check("MainSellDropsCheck", "自动出售扫荡掉落物品", {kMainMission, 0, 2}, Tick(Slot::MainMissionSellDrops)),
    Radio("MainCustomRadio", "自定义", {kMainMission, 0, 3}, RadioElse(Slot::MainMissionHighest, 0)),
    Radio("MainHighestRadio", "当前最高副本", {kMainMission, 0, 3}, RadioIs(Slot::MainMissionHighest, 1)),
    Label("副本城市：", {kMainMission, 0, 4}),
    Combo("MainTownBox", "", {kMainMission, 0, 4}),
    Label("副本：", {kMainMission, 0, 4}),
    Combo("MainMissionBox", "", {kMainMission, 0, 4}, MissionId(Slot::MainMissionId)),
    Check("PassedOnlyCheck", "仅显示已过副本", {kMainMission, 0, 5}),

    Table("MaterialList", "名称|数量", {kMaterials, 0, 0}, MaterialRows(Slot::MaterialTargets)),
    Label("套装/丹药:", {kMaterials, 0, 1}),
    Combo("MaterialSetBox", "", {kMaterials, 0, 1}),
    Label("总套数:", {kMaterials, 0, 2}),
    Edit("MaterialCountEdit", {kMaterials, 0, 2}, "1"),
    Button("AddMaterialButton", "添加任务", {kMaterials, 0, 2}),
    Label("修改数量:", {kMaterials, 0, 3}),
    Edit("MaterialModifyCountEdit", {kMaterials, 0, 3}, "1"),
    Button("ModifyMaterialButton", "修改数量", {kMaterials, 0, 3}),
    Button("DeleteMaterialButton", "删除任务", {kMaterials, 0, 3}),

    // 神秘设置
    Check("MerchantBuyCheck", "购买神秘", {kMerchant, 0, 0}, Tick(Slot::AutoMerchantBuy)),
    CheckList("MerchantGroupList", kMerchantGroups, {kMerchant, 0, 1}, TickList(Slot::MerchantGroups)),
    Notes("MerchantNamesEdit", {kMerchant, 0, 1}),
    Label("其他:", {kMerchant, 0, 2}),
    Edit("MerchantOtherEdit", {kMerchant, 0, 2}, Text(Slot::MerchantOtherNames)),
    Label("例如:马鬃|二品法术丹|声望|铜钱|阅历x4000|灵石|境界点", {kMerchant, 0, 3}),
    Label("注意：后面不加[x数字]格式的，只要名称相同就购买", {kMerchant, 0, 4}),

    // 换阵设置: the role boxes stand in a 3 x 3 grid, positions 1-3 down the
    // right-hand column, 4-6 in the middle and 7-9 on the left.
    Check("AutoFormationCheck", "启用自动换阵", {kFormation, 0, 0}, Tick(Slot::AutoFormation)),
    CheckList("FormationList", kPlanNames, {kFormation, 0, 1}, PlanTicks(Slot::FormationPlans)),
    Combo("FormationRoleBox7", "--", {kFormation, 1, 0}),
    Combo("FormationRoleBox4", "--", {kFormation, 1, 0}),
    Combo("FormationRoleBox1", "--", {kFormation, 1, 0}),
    Combo("FormationRoleBox8", "--", {kFormation, 1, 1}),
    Combo("FormationRoleBox5", "--", {kFormation, 1, 1}),
    Combo("FormationRoleBox2", "--", {kFormation, 1, 1}),
    Combo("FormationRoleBox9", "--", {kFormation, 1, 2}),
    Combo("FormationRoleBox6", "--", {kFormation, 1, 2}),
    Combo("FormationRoleBox3", "--", {kFormation, 1, 2}),
    Label("主角技能(需激活)：", {kFormation, 1, 3}),
    Combo("SkillBox", kSkillNames, {kFormation, 1, 4}),
    Button("SaveFormationButton", "保存阵型", {kFormation, 1, 5}),
    Label("注意：", {kFormation, 1, 6}),
    Note("项目未设置阵型或未勾选的，将使用默认阵型", {kFormation, 1, 7}),
    Note("技能一定要确认好已经激活才能用", {kFormation, 1, 8}),

    Check("SoundAlertCheck", "播放声音提醒", {kButtons, 0, 0}, Tick(Slot::SoundAlert)),
    Button("OkButton", "确定", {kButtons, 0, 0}),
    Button("CancelButton", "取消", {kButtons, 0, 0}),
};
// clang-format on

const FormTable kTable{kGroups, kRows};

}  // namespace

// kTable refers to the two constant arrays, so the reference stays valid for the whole program.
// BuildSettingsForm reads table.groups[g] beside the g-th widget that BuildFormGroups returns.
const FormTable& SettingsControls() { return kTable; }

}  // namespace yz
