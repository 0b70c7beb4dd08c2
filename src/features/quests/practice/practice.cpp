#include "features/quests/practice/practice.h"

#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"
#include "session/requests.h"

namespace yz {
namespace {

enum class PracticeRequest { Start, Cancel };
// In the order of PracticeRequest. Starting is answered by the practice
// notice rather than by its own action.
constexpr RequestRow kPracticeRequests[] = {
    {"Mod_Player_Base", "start_practice", 3, "practice_notify"},
    {"Mod_Player_Base", "cancel_practice", 3},
};

}  // namespace

int RequestPlayerStartPractice(SessionContext& session) {
  return SendRequestRow(session, kPracticeRequests, PracticeRequest::Start);
}

int RequestPlayerCancelPractice(SessionContext& session) {
  return SendRequestRow(session, kPracticeRequests, PracticeRequest::Cancel);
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
