/*
 * Turns ticked merchant groups into the names text: the parsed JSON table maps each 1-based group
 * number, as a decimal string, to item ids, and each id's ItemName is appended with "|".
 */
#include "engine/settings_window/merchant_groups.h"

#include "engine/settings_window/game_tables.h"
#include "platform/json.h"

namespace yz {

std::string MerchantGroupNames(const std::vector<bool>& ticked) {
  const Json table = Json::Parse(MerchantGroupTable());
  std::string names;
  for (std::size_t group = 1; group <= ticked.size(); ++group) {
    if (!ticked[group - 1]) continue;
    const Json ids = table.Get(std::to_string(group));
    for (std::size_t i = 0; i < ids.Size(); ++i) names += ItemName(ids.At(i).AsInt32()) + "|";
  }
  return names;
}

}  // namespace yz
