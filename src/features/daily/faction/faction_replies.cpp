// The faction module's replies: outcomes of incense, feast and seal, the
// can-join answer, the seal's member list, and the faction's own data.

#include <string>

#include "features/daily/faction/faction.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// my_faction_info needs at least 15 values with a numeric id first; only the id and name are kept.
constexpr std::size_t kFactionInfoValues = 15;
// Position of the name inside each seal member record.
constexpr std::size_t kMemberNameValue = 1;

constexpr ActionRow kFactionActions[] = {
    {"call_eat_info", OnFactionCallEatInfo},
    {"incense", OnFactionIncense},
    {"is_can_join_activity", OnFactionIsCanJoinActivity},
    {"join_eat", OnFactionJoinEat},
    {"join_seal_satan", OnFactionJoinSealSatan},
    {"my_faction_info", OnFactionMyFactionInfo},
    {"member_list", OnFactionMemberList},
    {"seal_satan_info", OnFactionSealSatanInfo},
    {"seal_satan_join_notify", OnFactionSealSatanJoinNotify},
    {"seal_satan_member_list", OnFactionSealSatanMemberList},
};

}  // namespace

// These three actions are received and ignored.
void OnFactionCallEatInfo(SessionContext&, const Json&) {}
void OnFactionSealSatanInfo(SessionContext&, const Json&) {}
void OnFactionSealSatanJoinNotify(SessionContext&, const Json&) {}

void OnFactionIncense(SessionContext& session, const Json& body) {
  const std::optional<Json> status = LeadingStatus(body);
  if (!status) return;
  AppendLog(session, StatusIs(*status, "Faction.SUCCESS") ? "[帮派]祭神成功" : "[帮派]祭神失败");
}

void OnFactionIsCanJoinActivity(SessionContext& session, const Json& body) {
  const std::optional<Json> status = LeadingStatus(body);
  if (!status) return;
  // Any status but Faction.YES gives 0, which stops RunSevenStarSeal before the member list.
  session.runState.lastActionOk = StatusIs(*status, "Faction.YES") ? 1 : 0;
}

void OnFactionJoinEat(SessionContext& session, const Json& body) {
  const std::optional<Json> status = LeadingStatus(body);
  if (!status) return;
  if (StatusIs(*status, "Faction.SUCCESS")) {
    AppendLog(session, "[帮派]吃仙宴成功");
  } else {
    // Feast failures carry the status's number text; incense failures carry none.
    AppendLog(session, "[帮派]吃仙宴失败" + StatusNumberText(*status));
  }
}

void OnFactionJoinSealSatan(SessionContext& session, const Json& body) {
  const std::optional<Json> status = LeadingStatus(body);
  if (!status) return;
  if (StatusIs(*status, "Faction.JOIN_SUCCESS")) {
    AppendLog(session, "[帮派]加入封魔成功");
    // Both JOIN_SUCCESS and IS_JOIN set the flag, so later passes of RunSevenStarSeal return at
    // once.
    session.flags.sealSatanJoined = 1;
  } else if (StatusIs(*status, "Faction.IS_JOIN")) {
    AppendLog(session, "[帮派]已经加入封魔");
    session.flags.sealSatanJoined = 1;
  } else {
    AppendLog(session, "[帮派]加入封魔失败" + StatusNumberText(*status));
  }
}

void OnFactionMyFactionInfo(SessionContext& session, const Json& body) {
  // The faction record is the first element of the body's first element.
  const Json faction = body.At(0).At(0);
  if (faction.Size() < kFactionInfoValues || !ReadsAsNumber(faction.At(0))) return;
  session.player.factionId = faction.At(0).AsInt32();
  session.player.factionName = ReplyText(faction.At(1));
}

// Stores the body's first value whole, replacing the previous list without checks.
void OnFactionMemberList(SessionContext& session, const Json& body) { session.runState.factionMembers = body.At(0); }

void OnFactionSealSatanMemberList(SessionContext& session, const Json& body) {
  // An empty body leaves the flag as it was.
  if (body.Size() < 1) return;
  const Json members = body.At(0);
  const std::string& nickname = session.player.nickname;
  bool joined = false;
  for (std::size_t i = 0; i < members.Size(); ++i) {
    const Json name = members.At(i).At(kMemberNameValue);
    // A non-text name drops the whole reply, leaving the flag untouched even when an earlier
    // member matched.
    if (!ReadsAsText(name)) return;
    // A member is the player only by the whole name: a longer name that
    // holds the nickname belongs to someone else.
    if (!nickname.empty() && ReplyText(name) == nickname) joined = true;
  }
  // Written both ways: a list without the player clears a join recorded earlier, so the routine
  // tries to join again. An empty nickname never matches.
  session.flags.sealSatanJoined = joined ? 1 : 0;
}

void DispatchFactionReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kFactionActions, session, actionName, body);
}

}  // namespace yz
