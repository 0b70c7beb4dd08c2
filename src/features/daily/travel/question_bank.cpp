#include "features/daily/travel/question_bank.h"

#include <cstddef>
#include <vector>

#include "platform/codepage.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// How much of the key the bank's texts leave off at their end.
constexpr std::size_t kKeyCutBytes = 6;

struct Replacement {
  std::string_view from;
  std::string_view to;
};
constexpr Replacement kReplacements[] = {
    {"\n", ""}, {"\r", ""}, {"，", ","}, {"。", "."}, {"！", "!"}, {"？", "?"},
};

// Bytes of the character at the start of text: its UTF-8 length, or 1 for a
// byte that starts no UTF-8 character.
std::size_t CharacterBytes(std::string_view text) {
  const std::size_t length = Utf8SequenceLength(text);
  return length == 0 ? 1 : length;
}

// The bytes a character takes in GBK.
std::size_t GbkBytes(unsigned char lead) { return lead < 0x80 ? 1 : 2; }

// Whether an entry has the bank's layout where the lookup reads it: a text
// for its question and four numbers for each answer's rewards. The bank is
// written by hand, so nothing stands in for a value left out: a missing
// reward, null or a flag is no number here.
bool OfBankLayout(const Json& entry) {
  if (!entry.At(0).IsString()) return false;
  for (std::size_t answer = 1; answer <= 2; ++answer) {
    const Json rewards = entry.At(answer).At(1);
    for (std::size_t reward = 0; reward < kTravelRewards; ++reward) {
      if (!rewards.At(reward).IsNumber()) return false;
    }
  }
  return true;
}

// The entry whose question holds the question key, else the first whose
// text holds the option key; empty when none. Entries not of the bank's
// layout are passed over and gathered in skipped, each once.
Json FindEntry(const Json& bank, std::string_view questionKey, std::string_view optionKey,
               std::vector<std::string>& skipped) {
  std::vector<bool> usable(bank.Size());
  for (std::size_t i = 0; i < bank.Size(); ++i) {
    const Json entry = bank.At(i);
    usable[i] = OfBankLayout(entry);
    if (!usable[i]) {
      skipped.push_back(entry.ToText());
      continue;
    }
    if (TravelTextContains(entry.At(0).AsString(), questionKey)) return entry;
  }
  for (std::size_t i = 0; i < bank.Size(); ++i) {
    const Json entry = bank.At(i);
    if (usable[i] && TravelTextContains(entry.ToText(), optionKey)) return entry;
  }
  return Json();
}

}  // namespace

std::string NormaliseTravelText(std::string_view text) {
  std::string normal;
  normal.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = CharacterBytes(text);
    const std::string_view character = text.substr(0, length);
    std::string_view replaced = character;
    for (const Replacement& replacement : kReplacements) {
      if (character == replacement.from) replaced = replacement.to;
    }
    normal += replaced;
    text.remove_prefix(length);
  }
  return normal;
}

std::string TravelLookupKey(std::string_view text) {
  std::vector<std::size_t> ends;  // byte end of each character
  std::size_t gbkTotal = 0;
  std::vector<std::size_t> gbkEnds;
  for (std::size_t at = 0; at < text.size();) {
    gbkTotal += GbkBytes(static_cast<unsigned char>(text[at]));
    at += CharacterBytes(text.substr(at));
    ends.push_back(at);
    gbkEnds.push_back(gbkTotal);
  }
  if (gbkTotal <= kKeyCutBytes) return {};
  const std::size_t keep = gbkTotal - kKeyCutBytes;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < ends.size() && gbkEnds[i] <= keep; ++i) bytes = ends[i];
  return std::string(text.substr(0, bytes));
}

bool TravelTextContains(std::string_view text, std::string_view key) {
  if (key.empty()) return !text.empty();
  for (std::size_t at = 0; at + key.size() <= text.size(); at += CharacterBytes(text.substr(at))) {
    if (text.compare(at, key.size(), key) == 0) return true;
  }
  return false;
}

Json ParseTravelBank(std::string_view bytes) {
  Json bank = Json::Parse(ToUtf8(bytes));
  return bank.IsArray() ? bank : Json::Array();
}

TravelLookup LookUpTravelAnswer(const Json& bank, std::string_view questionKey, std::string_view optionKey,
                                const std::array<int32_t, kTravelRewards>& priorities) {
  TravelLookup lookup;
  const Json entry = FindEntry(bank, questionKey, optionKey, lookup.skipped);
  if (entry.IsEmpty()) return lookup;
  lookup.entryFound = true;
  // Which answer of the entry the first option is.
  const Json answer1 = entry.At(1);
  const Json answer2 = entry.At(2);
  const bool firstIsAnswer1 = TravelTextContains(answer1.ToText(), optionKey);
  for (const int32_t reward : priorities) {
    if (reward < 1 || reward > static_cast<int32_t>(kTravelRewards)) continue;
    const int order = CompareReplyNumbers(answer1.At(1).At(static_cast<std::size_t>(reward - 1)),
                                          answer2.At(1).At(static_cast<std::size_t>(reward - 1)));
    if (order == 0) continue;
    const int answer = order > 0 ? 1 : 2;
    lookup.option = firstIsAnswer1 ? answer : 3 - answer;
    break;
  }
  return lookup;
}

}  // namespace yz
