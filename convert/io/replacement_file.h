// A new version of a file, written beside it and put in its place only once it is whole.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "convert/io/file_descriptor.h"
#include "convert/io/removal_on_signal.h"

namespace linejoin {

// A temporary file in the folder of the file `target` leads to (symbolic links followed), named
// `.NAME.linejoin-tmp-XXXXXX` so that one a killed process leaves behind says what it is. Commit
// puts it in the target's place; until then the target is never touched, and a replacement
// destroyed uncommitted removes its temporary file.
class ReplacementFile {
 public:
  // Creates the temporary file. Raises EInOutError naming `target` when the target cannot be
  // resolved or is no regular file, or when the folder takes no new file.
  explicit ReplacementFile(const std::string& target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Where the new text is to be written.
  int Descriptor() const noexcept { return file_.Get(); }
  const std::string& TemporaryName() const noexcept { return temporary_; }

  // Gives the temporary file the target's permission bits (and its owner and group where the
  // process may set them), writes it to disk, closes it and renames it over the target, which
  // other names of the old file (hard links) keep. Raises EInOutError naming the target; the
  // target is then as it was.
  void Commit();

 private:
  [[noreturn]] void Raise(int err) const;

  std::string target_;    // as the caller named it, for failures
  std::string resolved_;  // the file the name leads to
  std::string temporary_;
  struct stat original_ {};
  FileDescriptor file_;
  std::optional<SignalRemoval> removal_;
  bool committed_ = false;
};

}  // namespace linejoin
