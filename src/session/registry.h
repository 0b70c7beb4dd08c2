#pragma once
// Where the features plug into the session. Each feature's Register…()
// function fills these tables at start-up; the session and the engine only
// ever look entries up, so they never include a feature header.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Reply dispatcher of one module: (session, action name, decoded body).
using ReplyDispatcher = std::function<void(SessionContext&, const std::string&, const Json&)>;
void RegisterReplyDispatcher(std::string_view moduleName, ReplyDispatcher dispatcher);
// nullptr when the module has none.
const ReplyDispatcher* FindReplyDispatcher(std::string_view moduleName);

// Automation routine by name ("RunWorldBoss", "RunHerbFarm", …).
using Routine = std::function<void(SessionContext&)>;
void RegisterRoutine(std::string_view name, Routine routine);
const Routine* FindRoutine(std::string_view name);

// Timer handlers that live above the session (the execution timer, the
// scheduler), called by the main window's timers.
enum class TimerHook { AutoPlay, Execution, Second, Pulse };
void SetTimerHook(TimerHook hook, std::function<void()> handler);
void RunTimerHook(TimerHook hook);

// Tests only: forgets every registration.
void ClearRegistries();

}  // namespace yz
