#include "features/daily/travel/question_bank.h"

#include <cstddef>
#include <vector>

#include "platform/codepage.h"
#include "session/reply_records.h"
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

// The entry whose question holds the question key, else the first whose
// text holds the option key; empty when none. nothing when a question that
// is read is not a text.
std::optional<Json> FindEntry(const Json& bank, std::string_view questionKey, std::string_view optionKey) {
  for (std::size_t i = 0; i < bank.Size(); ++i) {
    const Json entry = bank.At(i);
    const Json question = entry.At(0);
    if (!ReadsAsText(question)) return std::nullopt;
    if (TravelTextContains(ReplyText(question), questionKey)) return entry;
  }
  for (std::size_t i = 0; i < bank.Size(); ++i) {
    const Json entry = bank.At(i);
    if (TravelTextContains(entry.ToText(), optionKey)) return entry;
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

std::optional<TravelLookup> LookUpTravelAnswer(const Json& bank, std::string_view questionKey,
                                               std::string_view optionKey, const std::array<int32_t, 4>& priorities) {
  const std::optional<Json> entry = FindEntry(bank, questionKey, optionKey);
  if (!entry) return std::nullopt;
  if (entry->IsEmpty()) return TravelLookup{};
  // Which answer of the entry the first option is.
  const Json answer1 = entry->At(1);
  const Json answer2 = entry->At(2);
  const bool firstIsAnswer1 = TravelTextContains(answer1.ToText(), optionKey);
  for (const int32_t reward : priorities) {
    if (reward < 1 || reward > static_cast<int32_t>(priorities.size())) continue;
    const Json a = answer1.At(1).At(static_cast<std::size_t>(reward - 1));
    const Json b = answer2.At(1).At(static_cast<std::size_t>(reward - 1));
    if (!ReadsAsNumber(a) || !ReadsAsNumber(b)) return std::nullopt;
    const int order = CompareReplyNumbers(a, b);
    if (order == 0) continue;
    const int answer = order > 0 ? 1 : 2;
    return TravelLookup{true, firstIsAnswer1 ? answer : 3 - answer};
  }
  return TravelLookup{true, std::nullopt};
}

}  // namespace yz
