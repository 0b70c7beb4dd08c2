#pragma once
// The travel events' question bank: a JSON array kept beside the program
// ("DeviReDB.db", written by hand or by older tools in GBK) whose entries are
// [question, [answer text, [体力, 声望, 阅历, 铜币]], [the other answer]].
// An event's question and first option are looked up in it, and the user's
// reward priorities decide between the two answers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace yz {

// The bank's file name in the run directory.
inline constexpr const char* kTravelBankFile = "DeviReDB.db";

// An event text as the bank writes it: line feeds and carriage returns
// removed, ，。！？ made , . ! ?.
std::string NormaliseTravelText(std::string_view text);

// The text without its last 6 bytes, the bytes counted as the bank's GBK
// has them (ASCII 1, any other character 2); a character that the cut falls
// inside goes whole. Texts of 6 such bytes or fewer give "".
std::string TravelLookupKey(std::string_view text);

// Whether key occurs in text at a character start, bytes compared exactly.
// The empty key occurs in every text but the empty one.
bool TravelTextContains(std::string_view text, std::string_view key);

// The bank from the file's bytes (UTF-8, else GB18030); an empty array when
// they do not parse as an array.
Json ParseTravelBank(std::string_view bytes);

// The rewards each answer lists: 体力, 声望, 阅历, 铜币.
inline constexpr std::size_t kTravelRewards = 4;

struct TravelLookup {
  bool entryFound = false;
  // 1 or 2: the event option (in reply order) whose answer ranks best;
  // nothing when no entry was found or every priority tied or was skipped.
  std::optional<int> option;
  // The JSON texts of the entries passed over before the match because
  // they are not of the bank's layout (a question that is no text, a
  // reward that is no number).
  std::vector<std::string> skipped;
};

// Looks the keys up: the first entry whose question holds questionKey, else
// the first whose JSON text holds optionKey; then the priorities (values 1
// to 4 name a reward, others are skipped) compare the answers' rewards.
// Entries not of the bank's layout take part in neither search.
TravelLookup LookUpTravelAnswer(const Json& bank, std::string_view questionKey, std::string_view optionKey,
                                const std::array<int32_t, kTravelRewards>& priorities);

}  // namespace yz
