#pragma once
// Where the features plug into the session. Each feature's Register…()
// function fills these tables at start-up; the session and the engine only
// ever look entries up, so they never include a feature header.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Reply dispatcher of one module: (session, action name, decoded body).
using ReplyDispatcher = std::function<void(SessionContext&, const std::string&, const Json&)>;
void RegisterReplyDispatcher(std::string_view moduleName, ReplyDispatcher dispatcher);
// nullptr when the module has none. The entry stays where it is until the
// registries are cleared.
const ReplyDispatcher* FindReplyDispatcher(std::string_view moduleName);
// Changes whenever a dispatcher is registered or the registries are cleared:
// an answer of FindReplyDispatcher holds while it stays the same.
namespace detail {
inline uint64_t g_replyDispatcherVersion = 0;
}
inline uint64_t ReplyDispatcherVersion() { return detail::g_replyDispatcherVersion; }

// Automation routine by name ("RunWorldBoss", "RunHerbFarm", …).
using Routine = std::function<void(SessionContext&)>;
void RegisterRoutine(std::string_view name, Routine routine);
const Routine* FindRoutine(std::string_view name);

// Timer handlers that live above the session (the execution timer, the
// scheduler), called by the main window's timers.
enum class TimerHook { AutoPlay, Execution, Second, Pulse };
void SetTimerHook(TimerHook hook, std::function<void()> handler);
void RunTimerHook(TimerHook hook);

// Steps that the login runs once the player is in, by name: the per-account
// settings loader, the first information requests of the feature modules
// ("RequestFarmGetFarmlandinfoList", …) and the bag and warehouse list
// fillers. argument is the builder's optional argument (absent: the
// builder's own default). Running a name nobody registered does nothing.
using PostLoginStep = std::function<void(SessionContext&, std::optional<int32_t>)>;
void RegisterPostLoginRequest(std::string_view name, PostLoginStep step);
// False when nothing is registered under the name.
bool RunPostLoginRequest(std::string_view name, SessionContext& session,
                         std::optional<int32_t> argument = std::nullopt);

// Tests only: forgets every registration.
void ClearRegistries();

}  // namespace yz
