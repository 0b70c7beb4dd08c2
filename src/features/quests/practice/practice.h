#pragma once
// Practice, the game's timed idle mode: kept running while autoPractice is
// on and nothing else runs, cancelled when the setting is off. The player
// module's notices and replies keep SessionFlags.practising current.

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunPractice(SessionContext& session);

// start_practice waits for the practice_notify push that reports the start
// (the reply of start_practice itself is empty); cancel_practice for its own
// reply. Each waits up to 3 s and returns 1 once sent, 0 when nothing went
// out.
int RequestPlayerStartPractice(SessionContext& session);
int RequestPlayerCancelPractice(SessionContext& session);

void RegisterPractice();

}  // namespace yz
