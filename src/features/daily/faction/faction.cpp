/*
 * Sends the faction module's requests and runs two daily routines. Incense is offered once per
 * pass, at a kind limited by VIP level. The seven-star seal asks whether the player may join, then
 * reads the seal's member list, then joins. The seal routine relies on the reply handlers setting
 * lastActionOk and sealSatanJoined during each request's wait, and it stops once the session
 * changes.
 */
#include "features/daily/faction/faction.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

enum class FactionRequest { Incense, IsCanJoinActivity, SealSatanMemberList, JoinSealSatan };
// In the order of FactionRequest.
constexpr RequestRow kFactionRequests[] = {
    {"Mod_Faction_Base", "incense", 3},
    {"Mod_Faction_Base", "is_can_join_activity", 3},
    {"Mod_Faction_Base", "seal_satan_member_list", 3},
    {"Mod_Faction_Base", "join_seal_satan", 3},
};

// Kind 1 is open to every player, and kind 2 from VIP 1.
constexpr int32_t kPlainIncense = 1;
constexpr int32_t kFirstVipIncense = 2;

}  // namespace

int RequestFactionIncense(SessionContext& session, int32_t kind) {
  return SendRequestRow(session, kFactionRequests, FactionRequest::Incense, ArgumentText().Number(kind));
}
int RequestFactionIsCanJoinActivity(SessionContext& session) {
  return SendRequestRow(session, kFactionRequests, FactionRequest::IsCanJoinActivity);
}
int RequestFactionSealSatanMemberList(SessionContext& session) {
  return SendRequestRow(session, kFactionRequests, FactionRequest::SealSatanMemberList);
}
int RequestFactionJoinSealSatan(SessionContext& session) {
  return SendRequestRow(session, kFactionRequests, FactionRequest::JoinSealSatan);
}

// Example: at VIP 1, choosing kind 3 offers kind 1 and choosing kind 2 offers 2. At VIP 2, any
// chosen kind passes unchecked.
int32_t IncenseKind(int32_t vipLevel, int32_t chosenKind) {
  if (vipLevel >= 2) return chosenKind;
  if (vipLevel >= 1 && chosenKind == kFirstVipIncense) return kFirstVipIncense;
  return kPlainIncense;
}

void RunFactionIncense(SessionContext& session) {
  // The count is the one read at login: every pass offers again while it
  // was above 0, and the server's refusals are logged.
  if (!session.settings.autoFactionIncense || session.counters.factionIncenseLeft <= 0) return;
  RequestFactionIncense(session, IncenseKind(session.player.vipLevel, session.settings.factionIncenseKind));
}

void RunSevenStarSeal(SessionContext& session) {
  if (!session.settings.autoSevenStarSeal || session.flags.sealSatanJoined) return;
  const SessionWatch watch;
  // Cleared first, so a reply that never comes reads as "cannot join" and not as an earlier
  // answer.
  session.runState.lastActionOk = 0;
  RequestFactionIsCanJoinActivity(session);
  if (watch.Ended() || session.runState.lastActionOk == 0) return;
  // The member-list reply sets sealSatanJoined when the player's name is listed, so a player
  // already in the seal sends no join.
  RequestFactionSealSatanMemberList(session);
  if (watch.Ended() || session.flags.sealSatanJoined) return;
  RequestFactionJoinSealSatan(session);
}

void RegisterFaction() {
  RegisterRoutine("RunFactionIncense", RunFactionIncense);
  RegisterRoutine("RunSevenStarSeal", RunSevenStarSeal);
  RegisterReplyDispatcher("Mod_Faction_Base", DispatchFactionReply);
}

}  // namespace yz
