/*
 * Stores every plug-in table in one function-local static, so the tables exist on first use
 * whatever order the features register in. Registering under a taken name or hook replaces its
 * entry; lookups return a pointer into the map, or null.
 */
#include "session/registry.h"

#include <map>

namespace yz {
namespace {

struct Registries {
  std::map<std::string, ReplyDispatcher, std::less<>> dispatchers;
  std::map<std::string, Routine, std::less<>> routines;
  std::map<TimerHook, std::function<void()>> timers;
  std::map<std::string, PostLoginStep, std::less<>> postLogin;
};

Registries& R() {
  static Registries registries;
  return registries;
}

}  // namespace

void RegisterReplyDispatcher(std::string_view moduleName, ReplyDispatcher dispatcher) {
  // A repeat name overwrites the existing entry, and the version bump marks earlier lookups as
  // possibly out of date.
  R().dispatchers[std::string(moduleName)] = std::move(dispatcher);
  ++detail::g_replyDispatcherVersion;
}

const ReplyDispatcher* FindReplyDispatcher(std::string_view moduleName) {
  const auto it = R().dispatchers.find(moduleName);
  // The pointer survives later insertions, since std::map never moves its nodes; only
  // ClearRegistries invalidates it.
  return it == R().dispatchers.end() ? nullptr : &it->second;
}

void RegisterRoutine(std::string_view name, Routine routine) { R().routines[std::string(name)] = std::move(routine); }

const Routine* FindRoutine(std::string_view name) {
  const auto it = R().routines.find(name);
  return it == R().routines.end() ? nullptr : &it->second;
}

void SetTimerHook(TimerHook hook, std::function<void()> handler) { R().timers[hook] = std::move(handler); }

void RunTimerHook(TimerHook hook) {
  const auto it = R().timers.find(hook);
  if (it == R().timers.end() || !it->second) return;
  // A copy, so a handler that replaces its own hook does not destroy itself.
  const std::function<void()> handler = it->second;
  handler();
}

void RegisterPostLoginRequest(std::string_view name, PostLoginStep step) {
  R().postLogin[std::string(name)] = std::move(step);
}

bool RunPostLoginRequest(std::string_view name, SessionContext& session, std::optional<int32_t> argument) {
  const auto it = R().postLogin.find(name);
  if (it == R().postLogin.end() || !it->second) return false;
  // A copy: the step waits, and registrations may change meanwhile.
  const PostLoginStep step = it->second;
  step(session, argument);
  return true;
}

void ClearRegistries() {
  // Replacing the whole struct destroys every entry, so pointers from the Find functions dangle;
  // the version bump lets dispatcher holders notice.
  R() = Registries{};
  ++detail::g_replyDispatcherVersion;
}

}  // namespace yz
