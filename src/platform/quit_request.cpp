/*
 * Collects quit requests from signals and from RequestQuit in one atomic flag that the rest of the
 * program polls.
 */
#include "platform/quit_request.h"

#include <atomic>
#include <csignal>

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free atomics");
#include <unistd.h>

namespace chroma {

namespace {
std::atomic<int> gQuit{0};
std::atomic<int> gInterrupts{0};
std::atomic<void (*)()> gRestore{nullptr};

extern "C" void OnQuitSignal(int signal_number) {
  // fetch_add gives the old count, so the first SIGINT only sets the flag and the second exits;
  // SIGTERM and SIGHUP are not counted.
  if (signal_number == SIGINT && gInterrupts.fetch_add(1) + 1 >= 2) {
    if (auto restore = gRestore.load()) restore();
    // _exit skips atexit handlers and stdio flushing, which are unsafe in a signal handler; 130 is
    // 128 + SIGINT (2).
    _exit(130);
  }
  gQuit.store(1);
}
}  // namespace

void InstallQuitHandlers() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

void RequestQuit() { gQuit.store(1); }
bool QuitRequested() { return gQuit.load() != 0; }
void SetEmergencyRestore(void (*restore)()) { gRestore.store(restore); }

}  // namespace chroma
