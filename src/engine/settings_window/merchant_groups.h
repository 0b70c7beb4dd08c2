#pragma once
// The mysterious merchant's item groups: group i of the table is element i
// of merchantGroups and item i - 1 of MerchantGroupList.

#include <string>
#include <vector>

#include "engine/merchant_group_table.h"

namespace yz {

// The names of the items of the ticked groups, each followed by "|";
// ticked[i - 1] stands for group i.
std::string MerchantGroupNames(const std::vector<bool>& ticked);

}  // namespace yz
