#include "cli/interrupt.h"

#include <csignal>

namespace pictaro::cli {
namespace {

std::atomic<bool>* g_flag = nullptr;  // a signal handler can reach only globals

extern "C" void OnInterrupt(int) {
  if (g_flag) g_flag->store(true);
  std::signal(SIGINT, SIG_DFL);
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
