#include "app/interrupt.h"

#include <csignal>
#include <cstdlib>

namespace torvane::app {

namespace {

// A signal handler can only set a flag; this one is the process's, not the game's.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
  if (g_interrupted) std::_Exit(130);
  g_interrupted = 1;
}

}  // namespace

void Interrupt::Install() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool Interrupt::requested() { return g_interrupted != 0; }

}  // namespace torvane::app
