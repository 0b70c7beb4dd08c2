#pragma once
// Pieces of the sweep reports that both sweeps log: who gained how much
// experience, and the names and kinds of items.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Whether every entry of a list of [id, value] pairs reads as two numbers.
bool PairsReadAsNumbers(const Json& pairs);

// "[name]经验+n;" for each [id, experience] pair, in order: the player's
// nickname for the player's own id, else the role's name from the Roles
// table ("" when there is no such role).
std::string ExperienceText(const SessionContext& session, const Json& pairs);

// "[item name];" for an item id ("[];" when the Items table lacks it).
std::string DropText(int32_t itemId);

// A report's number as the decimal text of its low 32 bits.
std::string ReportNumber(const Json& value);

// Column 1 of the item's Items row: its type id; 0 when unknown.
int32_t ItemTypeId(int32_t itemId);

// Whether a reply value is a number above 0 (by more than 1e-7).
bool ReplyNumberAbove0(const Json& value);

}  // namespace yz
