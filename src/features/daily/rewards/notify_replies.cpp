// The notify module's replies. Its one table of actions lives here; the
// other notices join it as rows.

#include <string>
#include <string_view>

#include "features/daily/rewards/rewards.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr std::string_view kArenaRankText = "竞技场[排名";
constexpr std::string_view kFeastEnergyText = "酒足饭饱后，你获得精力充沛效果";
constexpr std::size_t kGiftIdValue = 0;
constexpr std::size_t kMessageValue = 3;

constexpr ActionRow kNotifyActions[] = {
    {"update_player_super_gift", OnNotifyUpdatePlayerSuperGift},
};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The gift id: a number, or a text by the number it starts with.
int32_t GiftId(const Json& value) { return value.IsNumber() || value.IsString() ? value.AsInt32() : 0; }

// The message: a text, a number as its digits; a missing one reads as the
// number 0.
std::string Message(const Json& value) {
  if (value.IsEmpty()) return "0";
  if (value.IsInt()) return std::to_string(value.AsInt64());
  return value.AsString();
}

// Both the gift id and the message come as a number or a text.
bool NumberOrText(const Json& value) { return ReadsAsNumber(value) || value.IsString(); }

}  // namespace

void OnNotifyUpdatePlayerSuperGift(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  const Json first = body.At(0).At(0);
  if (!NumberOrText(first.At(kGiftIdValue)) || !NumberOrText(first.At(kMessageValue))) return;
  // The arena's notice may stand in any entry: the whole reply is searched.
  if (Contains(body.ToText(), kArenaRankText)) session.flags.superGiftPending = 1;
  session.runState.superGiftId = GiftId(first.At(kGiftIdValue));
  const std::string message = Message(first.At(kMessageValue));
  if (message.empty() || message == "0") return;
  AppendLog(session, "[通知]" + message);
  if (Contains(message, kArenaRankText)) {
    session.flags.superGiftPending = 1;
  } else if (Contains(message, kFeastEnergyText)) {
    session.flags.heroMissionsDone = 0;
  }
  // Claimed from inside whatever wait delivered the notice: this request
  // takes the session's one awaited action over.
  if (session.settings.autoClaimRewards && session.runState.superGiftId > 0) {
    RequestItemPlayerGetSuperGift(session, session.runState.superGiftId);
  }
}

void DispatchNotifyReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kNotifyActions, session, actionName, body);
}

}  // namespace yz
