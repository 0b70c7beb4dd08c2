#pragma once
// Ending the program in order: the quitting mark ends every running wait and
// event loop, so the teardown of main() (workers joined, records released)
// runs rather than an abrupt exit. Also during start-up, before the main
// event loop runs: start-up then stops and main() returns the code.

namespace yz {

void EndProgram(int code);
// How EndProgram ends the program; tests replace it (nullptr restores it).
void SetProgramExit(void (*exitFn)(int));

}  // namespace yz
