// Temporary files that are removed whenever a signal ends the process.
#pragma once

#include <string>

namespace linejoin {

struct RemovalSlot;

// Installs, once per process, a handler for every signal whose default action ends the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, the real-time signals,
// the crash signals, ...) that removes every file registered below and then ends the process by
// the same signal. SIGXFSZ is ignored instead, so that a write past the file size limit fails with
// its error, which is reported, rather than ending the process. A signal whose handling someone
// else has set (or that is ignored) is left alone. Thread-safe.
void RemoveTemporaryFilesOnSignal();

// One temporary file, removed by those handlers for as long as this lives; never by this itself.
// There is no table to fill up: any number may live at once.
class SignalRemoval {
 public:
  SignalRemoval() = default;
  ~SignalRemoval();
  SignalRemoval(const SignalRemoval&) = delete;
  SignalRemoval& operator=(const SignalRemoval&) = delete;

  // Makes a new file from `pattern` (a path ending in XXXXXX, as mkostemp takes it, with
  // `flags`) and registers it, with no moment between the two at which a signal could leave the
  // file behind; `pattern` then holds the file's name. Returns its descriptor, or -1 with errno
  // set (EINTR once a signal is ending the process). At most once per object.
  int Create(std::string& pattern, int flags);

 private:
  RemovalSlot* slot_ = nullptr;
};

}  // namespace linejoin
