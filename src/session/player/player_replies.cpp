// Login, heartbeat time, power purchase, practice data and online gift.

#include <string>

#include "session/log.h"
#include "session/player/player_handlers.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// Pairs a failure status constant of the login reply with the log line written for it.
struct LoginFailure {
  const char* status;
  const char* text;
};
// Tested in order by OnPlayerLogin; a status that matches none of these rows is logged with its
// number instead.
constexpr LoginFailure kLoginFailures[] = {
    {"Player.FIRST_TIME", "[登陆]登陆游戏失败，还未创建角色"},
    {"Player.DUPLICATED_NICKNAME", "[登陆]登陆游戏失败，创建角色已经存在"},
    {"Player.DISABLE_LOGIN", "[登陆]登陆失败，帐号被限制登陆"},
};

// Element 2 goes into the practice countdown slot and element 3 into the player's combat power,
// both read as 32-bit numbers.
const FieldRow kPracticeDataRows[] = {
    {2, ReadRule::Int32, practiceCountdown},
    {3, ReadRule::Int32, &PlayerRecord::combatPower},
};

}  // namespace

void OnPlayerLogin(SessionContext& session, const Json& body) {
  // The reply needs at least four elements, with the status and the player id numeric; otherwise
  // the whole reply is dropped.
  if (body.Size() < 4 || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json status = body.At(0);
  if (StatusIs(status, "Player.SUCCEED")) {
    // The login road takes over from the player id; nothing to log here.
    session.player.playerId = body.At(1).AsInt32();
    return;
  }
  for (const LoginFailure& failure : kLoginFailures) {
    if (StatusIs(status, failure.status)) {
      AppendLog(session, failure.text);
      return;
    }
  }
  // A status matching no constant ends the line with its number, for example a status of 7 appends
  // "7".
  AppendLog(session, "[登陆]登陆游戏失败" + std::to_string(status.AsInt64()));
}

// These two replies are accepted and change nothing.
void OnPlayerPlayerFirstInit(SessionContext&, const Json&) {}
void OnPlayerExpChangeNotify(SessionContext&, const Json&) {}

void OnPlayerServerTime(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  // Only the value as read by AsInt32 is kept.
  session.connection.serverTime = body.At(0).AsInt32();
}

void OnPlayerBuyPower(SessionContext& session, const Json& body) {
  if (body.Size() < 4 || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  const Json amount = body.At(1);
  const Json status = body.At(2);
  if (StatusIs(status, "Player.NOT_ENOUGH_INGOT")) {
    AppendLog(session, "[体力]购买体力失败，元宝不足");
    return;
  }
  // The server reports spent purchases in more than one way, a success
  // status included.
  const bool usedUp = StatusIs(status, "Player.FULL_BUY_TIMES") || ReplyNumberAtMost(amount, 0) ||
                      (ReplyNumberIs(body.At(0), 0) && ReplyNumberAtMost(amount, session.player.ingot));
  // Counts as used up when the status says so, when the amount is 0 or below, or when element 0 is
  // 0 and the amount does not exceed the player's ingot. For example, element 0 = 0, amount 5 and
  // ingot 20 is rejected even with a success status.
  if (usedUp) {
    AppendLog(session, "[体力]购买体力失败，购买次数已用完");
    return;
  }
  if (StatusIs(status, "Player.SUCCESS")) {
    AppendLog(session, "[体力]购买体力成功");
    // The amount, read as a 16-bit value, becomes the purchase count.
    session.counters.powerBuyCount = static_cast<int32_t>(ReadReplyValue(amount, ReadRule::Short));
  }
}

void OnPlayerGetPracticeData(SessionContext& session, const Json& body) {
  if (body.Size() < 4 || !RowsReadAsNumbers(body, kPracticeDataRows)) return;
  StoreRows(session, body, kPracticeDataRows);
  // The flag follows the stored countdown: 0 seconds clears it, and 3600 sets it.
  session.flags.practising = session.countdowns[practiceCountdown] != 0 ? 1 : 0;
}

void OnPlayerPlayerGetOnlineGift(SessionContext& session, const Json& body) {
  // Status, the list of gifts, then the seconds to the next gift.
  if (body.Size() < 3 || !ReadsAsNumber(body.At(2))) return;
  // Only the seconds are stored; the status and the gift list are not read.
  session.countdowns[onlineGiftCountdown] = body.At(2).AsInt32();
}

}  // namespace yz
