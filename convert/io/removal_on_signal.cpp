// The handlers and the fixed table of names they remove; nothing here allocates in a handler.
#include "convert/io/removal_on_signal.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace linejoin {

namespace {

constexpr int kSlots = 256;
enum SlotState : int { kFree, kFilling, kReady };

struct Slot {
  std::atomic<int> state{kFree};
  char name[PATH_MAX];
};

Slot slots[kSlots];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveAndDie(int signal) {
  for (Slot& slot : slots) {
    if (slot.state.load() == kReady) {
      ::unlink(slot.name);
    }
  }
  // Die of the same signal, so that the parent sees what ended the run.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

}  // namespace

void RemoveTemporaryFilesOnSignal() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int signal : kSignals) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
          (current.sa_flags & SA_SIGINFO) != 0) {
        continue;
      }
      struct sigaction handler {};
      handler.sa_handler = RemoveAndDie;
      sigfillset(&handler.sa_mask);
      ::sigaction(signal, &handler, nullptr);
    }
  });
}

SignalRemoval::SignalRemoval(const std::string& name) noexcept {
  if (name.size() >= PATH_MAX) {
    return;
  }
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
      slots[i].state.store(kReady);
      slot_ = i;
      return;
    }
  }
}

SignalRemoval::~SignalRemoval() {
  if (slot_ >= 0) {
    slots[slot_].state.store(kFree);
  }
}

}  // namespace linejoin
