// The handlers and the list of names they remove. The list grows by blocks that are never freed,
// so a handler can walk it while other threads add and drop names; nothing in a handler
// allocates, locks or waits for a thread that could be waiting for it.
#include "convert/io/removal_on_signal.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace linejoin {

namespace {

// kFree -> kCreating (a file being made under the name) -> kReady -> kFree, or kReady -> kRemoving
// once a handler has taken the name.
enum SlotState : int { kFree, kCreating, kReady, kRemoving };

}  // namespace

struct RemovalSlot {
  std::atomic<int> state{kFree};
  std::atomic<char*> name{nullptr};  // owned by the registration while kReady
};

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<char*>::is_always_lock_free,
              "the handlers read these");

using Slot = RemovalSlot;

struct Block {
  static constexpr int kSlots = 64;
  Slot slots[kSlots];
  std::atomic<Block*> next{nullptr};
};

Block first;
std::mutex growing;  // only to add a block; never taken in a handler

// Set by the first handler: no file is made from then on, since none could be removed.
std::atomic<bool> dying{false};

// Signals whose default action ends the process. SIGKILL and SIGSTOP cannot be caught; SIGXFSZ
// is ignored instead (see RemoveTemporaryFilesOnSignal).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

Slot* ClaimSlot() {
  for (Block* block = &first;;) {
    for (Slot& slot : block->slots) {
      // A plain read first: hundreds of threads exchanging on every slot would fight over them.
      int expected = kFree;
      if (slot.state.load(std::memory_order_relaxed) == kFree &&
          slot.state.compare_exchange_strong(expected, kCreating)) {
        return &slot;
      }
    }
    Block* next = block->next.load();
    if (next == nullptr) {
      const std::lock_guard<std::mutex> lock(growing);
      next = block->next.load();
      if (next == nullptr) {
        next = new Block;  // never freed: a handler may be walking it
        block->next.store(next);
      }
    }
    block = next;
  }
}

// Waits (a bounded time) while a file is being made under `slot`'s name on another thread.
void AwaitCreated(Slot& slot) {
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  while (slot.state.load() == kCreating) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > 2) {
      return;  // a thread stuck in making its file: leave it rather than never end
    }
    constexpr timespec kPause{0, 100000};
    ::nanosleep(&kPause, nullptr);
  }
}

extern "C" void RemoveAndDie(int signal) {
  if (dying.exchange(true)) {
    // Another thread is already removing the files and will end the process.
    for (;;) {
      ::pause();
    }
  }
  for (Block* block = &first; block != nullptr; block = block->next.load()) {
    for (Slot& slot : block->slots) {
      AwaitCreated(slot);
      int expected = kReady;
      if (slot.state.compare_exchange_strong(expected, kRemoving)) {
        ::unlink(slot.name.load());
      }
    }
  }
  // Die of the same signal, so that the parent sees what ended the run.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

// Blocks every signal on this thread while it lives, so that no handler runs here meanwhile.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

void HandleIfDefault(int signal, void (*handler)(int)) {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
      (current.sa_flags & SA_SIGINFO) != 0) {
    return;
  }
  struct sigaction replacement {};
  replacement.sa_handler = handler;
  sigfillset(&replacement.sa_mask);
  ::sigaction(signal, &replacement, nullptr);
}

}  // namespace

void RemoveTemporaryFilesOnSignal() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int signal : kEndingSignals) {
      HandleIfDefault(signal, RemoveAndDie);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
      HandleIfDefault(signal, RemoveAndDie);
    }
    HandleIfDefault(SIGXFSZ, SIG_IGN);
  });
}

int SignalRemoval::Create(std::string& pattern, int flags) {
  char* name = new char[pattern.size() + 1];
  std::memcpy(name, pattern.c_str(), pattern.size() + 1);
  int fd = -1;
  int err = EINTR;
  {
    // A handler on this thread would wait for the claimed slot; on any other it waits until the
    // file is made and registered, and then removes it.
    const SignalsHeld held;
    Slot* const slot = ClaimSlot();
    if (!dying.load()) {
      fd = ::mkostemp(name, flags);
      err = errno;
    }
    if (fd >= 0) {
      slot->name.store(name);
      slot->state.store(kReady);
      slot_ = slot;
    } else {
      slot->state.store(kFree);
    }
  }
  if (fd < 0) {
    delete[] name;
    errno = err;
    return -1;
  }
  pattern = name;
  return fd;
}

SignalRemoval::~SignalRemoval() {
  if (slot_ == nullptr) {
    return;
  }
  char* const name = slot_->name.load();
  int expected = kReady;
  // Once a handler has taken the name it is about to remove the file: the name must outlive it.
  if (slot_->state.compare_exchange_strong(expected, kFree)) {
    delete[] name;
  }
}

}  // namespace linejoin
