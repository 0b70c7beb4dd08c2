/*
 * Worships Guan Gong. The routine sends incense of the kind IncenseKind derives from the VIP level
 * and the user's choice, while the worship count is above 0. The mars_info reply sets that count,
 * and the incense reply logs success or failure. Two further actions are listed so they reach a
 * handler, which reads nothing.
 */
#include "features/daily/worship/worship.h"

#include <optional>

#include "features/daily/faction/faction.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The single request row; 3 is the wait in seconds.
constexpr RequestRow kIncenseRequest = {"Mod_WorshipMars_Base", "incense", 3};

// A mars_info reply needs at least 6 values, and value 3 is the number of worships left.
constexpr std::size_t kMarsInfoValues = 6;
constexpr std::size_t kWorshipsLeftValue = 3;

constexpr ActionRow kWorshipMarsActions[] = {
    {"get_blessing_times_and_exp_add", OnWorshipMarsGetBlessingTimesAndExpAdd},
    {"get_remain_incense_times", OnWorshipMarsGetRemainIncenseTimes},
    {"incense", OnWorshipMarsIncense},
    {"mars_info", OnWorshipMarsMarsInfo},
};

}  // namespace

int RequestWorshipMarsIncense(SessionContext& session, int32_t kind) {
  return SendRequestRow(session, kIncenseRequest, ArgumentText().Number(kind));
}

void RunWorship(SessionContext& session) {
  // A worship does not lower the count: every pass worships again while it
  // is above 0, and the server's refusals are logged.
  if (!session.settings.autoWorship || session.counters.worshipsLeft <= 0) return;
  RequestWorshipMarsIncense(session, IncenseKind(session.player.vipLevel, session.settings.worshipIncenseKind));
}

void OnWorshipMarsIncense(SessionContext& session, const Json& body) {
  // A reply without a leading status logs nothing.
  const std::optional<Json> status = LeadingStatus(body);
  if (!status) return;
  AppendLog(session, StatusIs(*status, "WorshipMars.SUCCESS") ? "[关公]祭拜成功" : "[关公]祭拜失败");
}

void OnWorshipMarsMarsInfo(SessionContext& session, const Json& body) {
  if (body.Size() < kMarsInfoValues || !PositionsReadAsNumbers(body, {kWorshipsLeftValue})) return;
  // This is the only place the count changes, so worships continue until a mars_info reply lowers
  // it.
  session.counters.worshipsLeft = body.At(kWorshipsLeftValue).AsInt32();
}

// These actions are in the table but read nothing from their replies.
void OnWorshipMarsGetBlessingTimesAndExpAdd(SessionContext&, const Json&) {}
void OnWorshipMarsGetRemainIncenseTimes(SessionContext&, const Json&) {}

void DispatchWorshipMarsReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kWorshipMarsActions, session, actionName, body);
}

void RegisterWorship() {
  RegisterRoutine("RunWorship", RunWorship);
  RegisterReplyDispatcher("Mod_WorshipMars_Base", DispatchWorshipMarsReply);
}

}  // namespace yz
