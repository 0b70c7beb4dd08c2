#include "features/quests/practice/practice.h"

#include "session/connection/request_wait.h"
#include "session/globals.h"
#include "session/registry.h"
#include "session/requests.h"

namespace yz {
namespace {

constexpr int32_t kPracticeWaitSeconds = 3;

}  // namespace

int RequestPlayerStartPractice(SessionContext& session) {
  return RequestAndWait(session, {"Mod_Player_Base", "start_practice", "[]", kPracticeWaitSeconds, "practice_notify"});
}

int RequestPlayerCancelPractice(SessionContext& session) {
  return RequestAndWait(session, {"Mod_Player_Base", "cancel_practice", "[]", kPracticeWaitSeconds});
}

void RunPractice(SessionContext& session) {
  const SessionFlags& flags = session.flags;
  if (flags.inTimedEvent != 0 || flags.busy != 0 || session.countdowns[warCooldown] != 0) return;
  if (session.settings.autoPractice) {
    // While practising, each pass only refreshes the time left.
    if (flags.practising != 0) {
      RequestPlayerGetPracticeData(session);
    } else {
      RequestPlayerStartPractice(session);
    }
  } else if (flags.practising != 0) {
    RequestPlayerCancelPractice(session);
  }
}

void RegisterPractice() { RegisterRoutine("RunPractice", RunPractice); }

}  // namespace yz
