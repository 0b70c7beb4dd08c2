/*
 * EndProgram forwards to the function in g_exit, which by default marks the quit and then makes
 * Qt's event loop return the code.
 */
#include "shell/program_exit.h"

#include <QCoreApplication>

#include "platform/pump.h"

namespace yz {
namespace {

void DefaultExit(int code) {
  BeginQuit();
  QCoreApplication::exit(code);
}

void (*g_exit)(int) = DefaultExit;

}  // namespace

void EndProgram(int code) { g_exit(code); }
void SetProgramExit(void (*exitFn)(int)) { g_exit = exitFn ? exitFn : DefaultExit; }

}  // namespace yz
