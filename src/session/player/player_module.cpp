/*
 * Maps the reply actions of the player and town modules to their handlers, and registers one
 * dispatcher for each module. Each dispatcher passes its own constant table to DispatchByAction.
 * That function calls the first handler whose action name matches exactly, drops any unmatched
 * action, and drops any body that is not an array. RegisterPlayerModule connects the two
 * dispatchers to their module names.
 */
#include "session/player/player_module.h"

#include "session/player/player_handlers.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"

namespace yz {
namespace {

// The first matching row wins, so an action name repeated here would leave the later row
// unreachable.
constexpr ActionRow kPlayerActions[] = {
    {"login", OnPlayerLogin},
    {"player_first_init", OnPlayerPlayerFirstInit},
    {"server_time", OnPlayerServerTime},
    {"buy_power", OnPlayerBuyPower},
    {"get_player_info", OnPlayerGetPlayerInfo},
    {"exp_change_notify", OnPlayerExpChangeNotify},
    {"get_game_assistant_info", OnPlayerGetGameAssistantInfo},
    {"get_practice_data", OnPlayerGetPracticeData},
    {"player_get_online_gift", OnPlayerPlayerGetOnlineGift},
    {"practice_notify", OnPlayerPracticeNotify},
    {"receive_player_delay_notify_message", OnPlayerReceivePlayerDelayNotifyMessage},
    {"update_player_data", OnPlayerUpdatePlayerData},
    {"get_player_war_cd_time", OnPlayerGetPlayerWarCdTime},
    {"get_player_camp_salary", OnPlayerGetPlayerCampSalary},
    {"player_info_contrast", OnPlayerPlayerInfoContrast},
};

// Town actions have a table of their own, so one action name can map to different handlers under
// the two module names.
constexpr ActionRow kTownActions[] = {
    {"enter_town", OnTownEnterTown},
    {"move_to", OnTownMoveTo},
    {"player_count", OnTownPlayerCount},
    {"transport_to", OnTownTransportTo},
};

}  // namespace

void DispatchPlayerReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kPlayerActions, session, actionName, body);
}

void DispatchTownReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kTownActions, session, actionName, body);
}

void RegisterPlayerModule() {
  // The module name picks the dispatcher, and the dispatcher then picks the handler by action.
  RegisterReplyDispatcher("Mod_Player_Base", DispatchPlayerReply);
  RegisterReplyDispatcher("Mod_Town_Base", DispatchTownReply);
}

}  // namespace yz
