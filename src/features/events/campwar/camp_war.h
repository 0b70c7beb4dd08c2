#pragma once
// The camp war: during its open windows the players of two camps enter a
// battle scene, raise a combat buff and are matched into battles one after
// another. The routine waits out the cooldown, enters the scene, buys buff
// and joins; the replies and pushes keep the war's state.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// One pass of the routine.
void RunCampWar(SessionContext& session);

// Request builders of Mod_HeroesWar_Base; each waits for its reply and
// returns 1 once sent, 0 when nothing went out.
int RequestHeroesWarGetHeroesOpenTime(SessionContext& session);
int RequestHeroesWarOpenHeroesWar(SessionContext& session);
int RequestHeroesWarGetBuff(SessionContext& session);
// kind 17 buys with skill points, 16 with ingots.
int RequestHeroesWarBuyBuff(SessionContext& session, int32_t kind);
// Records the time of the request before it sends.
int RequestHeroesWarGetWarResult(SessionContext& session);
// camp 3 or 4.
int RequestHeroesWarGetHeroesPlayer(SessionContext& session, int32_t camp);
int RequestHeroesWarJoinHeroesWar(SessionContext& session);
// Closes a fought battle without waiting for the answer.
int RequestHeroesWarFinishWar(SessionContext& session);

// Reply dispatcher of Mod_HeroesWar_Base and its handlers.
void DispatchHeroesWarReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnHeroesWarBuyBuff(SessionContext& session, const Json& body);
void OnHeroesWarExitHeroesWar(SessionContext& session, const Json& body);
void OnHeroesWarFinishWar(SessionContext& session, const Json& body);
void OnHeroesWarGetBuff(SessionContext& session, const Json& body);
void OnHeroesWarGetHeroesOpenTime(SessionContext& session, const Json& body);
void OnHeroesWarGetHeroesPlayer(SessionContext& session, const Json& body);
void OnHeroesWarGetRobotStatus(SessionContext& session, const Json& body);
void OnHeroesWarGetWarResult(SessionContext& session, const Json& body);
void OnHeroesWarJoinHeroesWar(SessionContext& session, const Json& body);
void OnHeroesWarNotify(SessionContext& session, const Json& body);
void OnHeroesWarNotifyHeroesResult(SessionContext& session, const Json& body);
void OnHeroesWarNotifyReport(SessionContext& session, const Json& body);
void OnHeroesWarOpenHeroesWar(SessionContext& session, const Json& body);

// Registers the dispatcher, the routine and the post-login open-time request.
void RegisterCampWar();

}  // namespace yz
