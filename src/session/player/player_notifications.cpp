// Server pushes of the player module: the practice state and the batch of
// delayed game notices.

#include <string>
#include <string_view>

#include "session/globals.h"
#include "session/log.h"
#include "session/player/player_handlers.h"
#include "session/player/reply_reading.h"
#include "session/requests.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr int32_t kPracticeSeconds = 8 * 3600;

// Markup of the game's notice texts, removed one after the other before a
// notice is logged.
constexpr std::string_view kNoticeMarkup[] = {"\"", "&amp;Y", "&amp;R", "{", "}", "&lt;", "&gt;", "&amp;"};

std::string StripNoticeMarkup(std::string text) {
  for (const std::string_view mark : kNoticeMarkup) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, from)) {
      out.append(text, from, at - from);
      from = at + mark.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

void EndPractice(SessionContext& session) {
  session.flags.practising = 0;
  session.countdowns[practiceCountdown] = 0;
}

}  // namespace

void OnPlayerPracticeNotify(SessionContext& session, const Json& body) {
  if (body.Size() < 2 || !PositionsReadAsNumbers(body, {0, 1})) return;
  const Json status = body.At(0);
  const bool ownPlayer = ReplyNumberIs(body.At(1), session.player.playerId);
  if (StatusIs(status, "Player.UPDATE_PRACTICE")) {
    session.flags.practising = 1;
    if (session.countdowns[practiceCountdown] == 0) RequestPlayerGetPracticeData(session);
  } else if (StatusIs(status, "Player.START_PRACTICE") && ownPlayer) {
    session.flags.practising = 1;
    session.countdowns[practiceCountdown] = kPracticeSeconds;
    AppendLog(session, "[修炼]开始修炼");
  } else if (StatusIs(status, "Player.FINISHED_PRACTICE")) {
    EndPractice(session);
    AppendLog(session, "[修炼]结束修炼");
  } else if (StatusIs(status, "Player.CANCEL_PRACTICE") && ownPlayer) {
    EndPractice(session);
    AppendLog(session, "[修炼]取消修炼了");
  }
}

void OnPlayerReceivePlayerDelayNotifyMessage(SessionContext& session, const Json& body) {
  if (body.Size() == 0) return;
  const Json notices = body.At(0);
  for (std::size_t i = 0; i < notices.Size(); ++i) {
    const Json text = notices.At(i).At(0);
    if (!text.IsString()) continue;
    AppendLog(session, "[通知]" + StripNoticeMarkup(text.AsString()));
  }

  // The phrases are looked for in the body as it came, markup included.
  const std::string whole = body.ToText();
  const auto holds = [&whole](std::string_view phrase) { return whole.find(phrase) != std::string::npos; };
  if (holds("本次击杀")) {
    session.flags.inTimedEvent = 0;
    session.runState.worldBossState.phase = 3;
  }
  if (holds("群英战")) session.flags.inTimedEvent = 0;
  if (holds("多人副本")) session.flags.inTimedEvent = 0;
  // Both follow-ups wait for their replies; decide on both before the first
  // wait so nothing read from the body is needed afterwards.
  const bool feastOpened = holds("帮派仙宴活动已经开启");
  const bool feastEaten = holds("酒足饭饱");
  const SessionWatch watch;
  if (feastOpened) RequestFactionJoinEat(session);
  // A login during the feast's wait brought a session of its own, whose
  // values are not ours to refresh; after the quit nothing more is sent.
  if (feastEaten && !watch.Ended()) RequestPlayerGetPlayerInfo(session);
}

}  // namespace yz
