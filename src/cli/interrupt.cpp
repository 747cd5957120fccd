#include "cli/interrupt.h"

#include <csignal>

#include "base/temp_files.h"

namespace pictaro::cli {
namespace {

std::atomic<bool>* g_flag = nullptr;  // a signal handler can reach only globals

extern "C" void OnInterrupt(int) {
  if (g_flag && !g_flag->exchange(true)) return;
  // The second one: nothing half-written stays behind, and the program ends
  // as Ctrl-C ends a program.
  RemoveTemporaryFilesInHand();
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

}  // namespace

TInterruptGuard::TInterruptGuard(std::atomic<bool>& flag) {
  g_flag = &flag;
  std::signal(SIGINT, OnInterrupt);
}

TInterruptGuard::~TInterruptGuard() {
  std::signal(SIGINT, SIG_DFL);
  g_flag = nullptr;
}

}  // namespace pictaro::cli
