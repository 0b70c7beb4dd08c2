#include "features/events/campwar/camp_war.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"

namespace yz {
namespace {

enum class CampWarRequest {
  GetHeroesOpenTime,
  OpenHeroesWar,
  GetBuff,
  BuyBuff,
  GetWarResult,
  GetHeroesPlayer,
  JoinHeroesWar
};
// In the order of CampWarRequest.
constexpr RequestRow kCampWarRequests[] = {
    {"Mod_HeroesWar_Base", "get_heroes_open_time", 3},
    {"Mod_HeroesWar_Base", "open_heroes_war", 3},
    {"Mod_HeroesWar_Base", "get_buff", 3},
    {"Mod_HeroesWar_Base", "buy_buff", 3},
    {"Mod_HeroesWar_Base", "get_war_result", 3},
    {"Mod_HeroesWar_Base", "get_heroes_player", 1},
    {"Mod_HeroesWar_Base", "join_heroes_war", 3},
};

}  // namespace

int RequestHeroesWarGetHeroesOpenTime(SessionContext& session) {
  return SendRequestRow(session, kCampWarRequests, CampWarRequest::GetHeroesOpenTime);
}

int RequestHeroesWarOpenHeroesWar(SessionContext& session) {
  return SendRequestRow(session, kCampWarRequests, CampWarRequest::OpenHeroesWar);
}

int RequestHeroesWarGetBuff(SessionContext& session) {
  return SendRequestRow(session, kCampWarRequests, CampWarRequest::GetBuff);
}

int RequestHeroesWarBuyBuff(SessionContext& session, int32_t kind) {
  return SendRequestRow(session, kCampWarRequests, CampWarRequest::BuyBuff, ArgumentText().Number(kind));
}

int RequestHeroesWarGetWarResult(SessionContext& session) {
  session.runState.campWarState.lastResultRequest = session.connection.serverTime;
  return SendRequestRow(session, kCampWarRequests, CampWarRequest::GetWarResult);
}

int RequestHeroesWarGetHeroesPlayer(SessionContext& session, int32_t camp) {
  return SendRequestRow(session, kCampWarRequests, CampWarRequest::GetHeroesPlayer, ArgumentText().Number(camp));
}

int RequestHeroesWarJoinHeroesWar(SessionContext& session) {
  return SendRequestRow(session, kCampWarRequests, CampWarRequest::JoinHeroesWar);
}

int RequestHeroesWarFinishWar(SessionContext& session) {
  // Nobody waits for this one: it must end no wait that it runs inside, so
  // the awaited action and the wait counter stay as they are.
  const int32_t wait = session.connection.replyWait;
  const SessionWatch watch;
  const RequestOutcome outcome =
      SendPacket(session, SessionRequestPacket(session, "Mod_HeroesWar_Base", "finish_war", ArgumentText().Str()), 0);
  // A send that failed found the connection closed, so no awaited reply can
  // have cleared the counter in the pause that followed. A login inside that
  // pause put a session in place whose counter is its own.
  if (!watch.Ended()) session.connection.replyWait = wait;
  return SentFlag(outcome);
}

}  // namespace yz
