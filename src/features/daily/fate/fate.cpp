#include "features/daily/fate/fate.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

enum class FateRequest { GetFateNpc, AppointFateNpc, GetTempFate, SaleTempFate };
// In the order of FateRequest.
constexpr RequestRow kFateRequests[] = {
    {"Mod_Fate_Base", "get_fate_npc", 3},
    {"Mod_Fate_Base", "appoint_fate_npc", 3},
    {"Mod_Fate_Base", "get_temp_fate", 3},
    {"Mod_Fate_Base", "sale_temp_fate", 1},
};

}  // namespace

int RequestFateGetFateNpc(SessionContext& session) {
  return SendRequestRow(session, kFateRequests, FateRequest::GetFateNpc);
}
int RequestFateAppointFateNpc(SessionContext& session, int32_t npcId) {
  return SendRequestRow(session, kFateRequests, FateRequest::AppointFateNpc, ArgumentText().Number(npcId));
}
int RequestFateGetTempFate(SessionContext& session) {
  return SendRequestRow(session, kFateRequests, FateRequest::GetTempFate);
}
int RequestFateSaleTempFate(SessionContext& session, int32_t tempId) {
  // One list holding the one fate sold.
  return SendRequestRow(session, kFateRequests, FateRequest::SaleTempFate, ArgumentText().NumberRecords({{tempId}}));
}

void RunFateHunting(SessionContext& session) {
  if (!session.settings.autoFreeFateHunt || session.counters.fateHuntsLeft <= 0) return;
  const SessionWatch watch;
  RequestFateGetFateNpc(session);
  if (watch.Ended() || session.counters.fateHuntsLeft <= 0) return;
  const int32_t npc = session.runState.fateHunt.fateNpcId;
  RequestFateAppointFateNpc(session, npc > 0 ? npc : kFirstFateNpc);
  if (watch.Ended()) return;
  RequestFateGetTempFate(session);
  if (watch.Ended()) return;
  // A reply during a sale's wait may replace the bag: read it by position
  // after every wait and end at its end as it is then.
  const std::size_t count = session.runState.fateHunt.tempFates.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::vector<TempFateRecord>& fates = session.runState.fateHunt.tempFates;
    if (i >= fates.size()) return;
    const int32_t tempId = fates[i].tempId;
    // A record without an id (the blank one a session starts with) names
    // nothing the server could sell.
    if (tempId <= 0 || fates[i].fateId > kHighestFateIdSold) continue;
    RequestFateSaleTempFate(session, tempId);
    if (watch.Ended()) return;
  }
}

void RegisterFateHunting() {
  RegisterRoutine("RunFateHunting", RunFateHunting);
  RegisterReplyDispatcher("Mod_Fate_Base", DispatchFateReply);
}

}  // namespace yz
