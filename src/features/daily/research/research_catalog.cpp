// The built-in names of the researches, by id.

#include <algorithm>

#include "features/daily/research/research.h"

namespace yz {
namespace {

// Ids have gaps (4 and 10 to 15 are absent), so rows are found by searching for the id, never by
// indexing. Kind 2 rows are the formations. The level column holds the player level that opens the
// research.
constexpr ResearchCatalogRow kResearchCatalog[] = {
    {1, "生命值", 1, 1, "每级增加生命值20"},
    {2, "攻击力", 1, 15, "每级增加攻击能力10"},
    {3, "玄武阵", 2, 1, "增加上阵成员生命、格挡能力"},
    {5, "防御力", 1, 25, "每级增加防御能力7"},
    {6, "法术攻击", 1, 40, "每级增加法术攻击力12"},
    {7, "法术防御", 1, 45, "每级增加法术防御力8"},
    {8, "绝技攻击", 1, 30, "每级增加绝技攻击力15"},
    {9, "绝技防御", 1, 35, "每级增加绝技防御力12"},
    {16, "生命值2", 1, 65, "每级增加生命值50"},
    {17, "攻击力2", 1, 65, "每级增加攻击力15"},
    {18, "防御力2", 1, 65, "每级增加防御能力10"},
    {19, "绝技攻击2", 1, 75, "每级增加绝技攻击力30"},
    {20, "绝技防御2", 1, 75, "每级增加绝技防御力25"},
    {21, "法术攻击2", 1, 75, "每级增加法术攻击力20"},
    {22, "法术防御2", 1, 75, "每级增加法术防御力15"},
    {23, "暴击等级", 1, 85, "每级增加暴击等级1"},
    {24, "韧性等级", 1, 85, "每级增加韧性等级1"},
    {25, "格挡等级", 1, 85, "每级增加格挡等级1"},
    {26, "破击等级", 1, 85, "每级增加破击等级1"},
    {27, "闪避等级", 1, 95, "每级增加闪避等级1"},
    {28, "命中等级", 1, 95, "每级增加命中等级1"},
    {29, "青龙阵", 2, 20, "增加上阵成员普通攻击、闪避能力"},
    {30, "朱雀阵", 2, 40, "增加上阵成员绝技攻击、命中能力"},
    {31, "白虎阵", 2, 60, "增加上阵成员法术攻击、暴击能力"},
};

}  // namespace

// The span views the static array and stays valid for the whole program.
std::span<const ResearchCatalogRow> ResearchCatalog() { return kResearchCatalog; }

// A linear search for the first row with the id. An id not in the catalog yields an empty name,
// and the research list stores that as the entry's name.
std::string ResearchName(int32_t researchId) {
  const auto row = std::find_if(std::begin(kResearchCatalog), std::end(kResearchCatalog),
                                [researchId](const ResearchCatalogRow& r) { return r.researchId == researchId; });
  return row == std::end(kResearchCatalog) ? std::string() : std::string(row->name);
}

}  // namespace yz
