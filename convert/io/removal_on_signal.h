// Temporary files that are removed when the process is ended by SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <string>

namespace linejoin {

// Installs, once per process, handlers for SIGINT, SIGTERM and SIGHUP that remove every file
// registered below and then end the process by the same signal. A signal whose handling someone
// else has set (or that is ignored) is left alone. Thread-safe.
void RemoveTemporaryFilesOnSignal();

// Registers one file for removal on those signals while it exists; unregisters on destruction.
// Registration is best effort: a name that does not fit, or more files at once than there are
// slots, are only removed by their owner.
class SignalRemoval {
 public:
  explicit SignalRemoval(const std::string& name) noexcept;
  ~SignalRemoval();
  SignalRemoval(const SignalRemoval&) = delete;
  SignalRemoval& operator=(const SignalRemoval&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace linejoin
