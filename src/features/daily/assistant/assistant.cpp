/*
 * Claims the assistant's daily boxes. A completion-count reply that exactly hits a box threshold
 * triggers an info request. The info reply stores the day's count and asks for each box whose
 * state reads 0, in table order, until the count or VIP level falls short. Each request waits for
 * its reply through the shared request rows. Replies reach the handlers by action name, and award
 * outcomes are logged by status.
 */
#include "features/daily/assistant/assistant.h"

#include <optional>

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/status_codes.h"

namespace yz {

// clang-format off
const DailyBox kDailyBoxTable[kDailyBoxes] = {
    {0, 5, "蓝色宝箱", 500, 4},     {0, 10, "蓝色宝箱", 1500, 4},   {0, 15, "蓝色宝箱", 3000, 4},
    {6, 30, "紫色宝箱", 3000, 4},   {6, 50, "紫色宝箱", 3000, 4},   {6, 100, "紫色宝箱", 3000, 4},
    {10, 150, "金色宝箱", 5000, 6}, {10, 200, "金色宝箱", 10000, 10}, {10, 250, "金色宝箱", 10000, 10},
};
// clang-format on

namespace {

enum class AssistantRequest { Info, GetAward };
// In the order of AssistantRequest.
constexpr RequestRow kAssistantRequests[] = {
    {"Mod_Assistant_Base", "info", 3},
    {"Mod_Assistant_Base", "get_award", 3},
};

// The count and the nine box states.
constexpr std::size_t kInfoValues = 1 + kDailyBoxes;

constexpr ActionRow kAssistantActions[] = {
    {"complete_number", OnAssistantCompleteNumber},
    {"get_award", OnAssistantGetAward},
    {"info", OnAssistantInfo},
};
constexpr ActionRow kSpecialPartnerActions[] = {{"get_partner_info", OnSpecialPartnerGetPartnerInfo}};

constexpr StatusText kAwardOutcomes[] = {
    {"Assistant.SUCCESS", "[助手]日常宝箱领取成功"},
    {"Assistant.NOT_ENOUGH_VIP", "[助手]日常宝箱领取失败，VIP等级不足"},
    {"Assistant.NOT_ENOUGH_NUM", "[助手]日常宝箱领取失败，完成次数不足"},
    {"Assistant.PACK_FULL", "[助手]日常宝箱领取失败，背包已满"},
    {"Assistant.HAVE_DONE", "[助手]日常宝箱领取失败，已经领过"},
};

// count < completions, where counts within 1e-7 are equal.
bool BelowThreshold(const Json& count, int32_t completions) {
  // Example against 150: a count of 149.99999995 is equal, so not below; 149.5 is not equal and at
  // most 150, so below.
  return !ReplyNumberIs(count, completions) && ReplyNumberAtMost(count, completions);
}

}  // namespace

int RequestAssistantInfo(SessionContext& session) {
  return SendRequestRow(session, kAssistantRequests, AssistantRequest::Info);
}
int RequestAssistantGetAward(SessionContext& session, int32_t box) {
  return SendRequestRow(session, kAssistantRequests, AssistantRequest::GetAward, ArgumentText().Number(box));
}

void OnAssistantCompleteNumber(SessionContext& session, const Json& body) {
  const std::optional<Json> count = LeadingStatus(body);
  if (!count) return;
  // Only a count that just reached a box's threshold is worth asking about.
  for (const DailyBox& box : kDailyBoxTable) {
    // Only an exact hit asks: a count of 7 matches no threshold and sends nothing, while 10 sends
    // one info request and stops.
    if (ReplyNumberIs(*count, box.completions)) {
      RequestAssistantInfo(session);
      return;
    }
  }
}

void OnAssistantInfo(SessionContext& session, const Json& body) {
  // The count and all nine states must be present and numeric, or nothing is stored and nothing is
  // claimed.
  if (body.Size() < kInfoValues) return;
  for (std::size_t i = 0; i < kInfoValues; ++i) {
    if (!ReadsAsNumber(body.At(i))) return;
  }
  const Json count = body.At(0);
  session.counters.dailyQuestCount = count.AsInt32();
  // Taken before the first award request, so a login during any of the waits is noticed.
  const SessionWatch watch;
  for (int32_t box = 1; box <= kDailyBoxes; ++box) {
    const DailyBox& needs = kDailyBoxTable[box - 1];
    // Neither column falls down the table, so the first box out of reach ends the walk. Example:
    // count 40 at VIP 6 may claim boxes 1 to 4 and stops at box 5, which needs 50.
    if (BelowThreshold(count, needs.completions) || session.player.vipLevel < needs.vipLevel) return;
    // A box whose state is not 0 is skipped, and the walk goes on to the next.
    if (!ReplyNumberIs(body.At(static_cast<std::size_t>(box)), 0)) continue;
    RequestAssistantGetAward(session, box);
    // Another account's session has other boxes.
    if (watch.Ended()) return;
  }
}

void OnAssistantGetAward(SessionContext& session, const Json& body) {
  const std::optional<Json> status = LeadingStatus(body);
  if (status) LogStatusOutcome(session, kAwardOutcomes, *status, "[助手]日常宝箱领取失败");
}

void OnSpecialPartnerGetPartnerInfo(SessionContext&, const Json&) {}

void DispatchAssistantReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kAssistantActions, session, actionName, body);
}
void DispatchSpecialPartnerReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kSpecialPartnerActions, session, actionName, body);
}

void RegisterAssistant() {
  RegisterReplyDispatcher("Mod_Assistant_Base", DispatchAssistantReply);
  RegisterReplyDispatcher("Mod_SpecialPartner_Base", DispatchSpecialPartnerReply);
}

}  // namespace yz
