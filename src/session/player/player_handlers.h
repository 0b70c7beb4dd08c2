#pragma once
// The reply handlers of the player and town modules. Each takes the session
// and the decoded body (a JSON array by the action's response type list),
// checks the element count before reading, and leaves the session as it was
// when the reply is too short or not of its layout.

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Player information and assistant information.
void OnPlayerGetPlayerInfo(SessionContext& session, const Json& body);
void OnPlayerGetGameAssistantInfo(SessionContext& session, const Json& body);

// Login, heartbeat time, power purchase, practice data, online gift.
void OnPlayerLogin(SessionContext& session, const Json& body);
void OnPlayerPlayerFirstInit(SessionContext& session, const Json& body);
void OnPlayerServerTime(SessionContext& session, const Json& body);
void OnPlayerBuyPower(SessionContext& session, const Json& body);
void OnPlayerExpChangeNotify(SessionContext& session, const Json& body);
void OnPlayerGetPracticeData(SessionContext& session, const Json& body);
void OnPlayerPlayerGetOnlineGift(SessionContext& session, const Json& body);

// Pushes: practice state and the delayed notices.
void OnPlayerPracticeNotify(SessionContext& session, const Json& body);
void OnPlayerReceivePlayerDelayNotifyMessage(SessionContext& session, const Json& body);

// Single value changes.
void OnPlayerUpdatePlayerData(SessionContext& session, const Json& body);
void OnPlayerPlayerInfoContrast(SessionContext& session, const Json& body);

// War cooldown and camp salary.
void OnPlayerGetPlayerWarCdTime(SessionContext& session, const Json& body);
void OnPlayerGetPlayerCampSalary(SessionContext& session, const Json& body);

// Town.
void OnTownEnterTown(SessionContext& session, const Json& body);
void OnTownMoveTo(SessionContext& session, const Json& body);
void OnTownPlayerCount(SessionContext& session, const Json& body);
void OnTownTransportTo(SessionContext& session, const Json& body);

}  // namespace yz
