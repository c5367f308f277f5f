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
// destroyed uncommitted removes its temporary file, as does any signal that ends the process.
class ReplacementFile {
 public:
  // Creates the temporary file for a new version of `target`, whose old version was read as
  // `read` describes it (its status when it was opened). Raises EInOutError naming `target` when
  // the target cannot be resolved, is no regular file, may not be written by this process (though
  // its folder could take the new file), or when the folder takes no new file.
  ReplacementFile(const std::string& target, const struct stat& read);
  // The same for a target read as it is now.
  explicit ReplacementFile(const std::string& target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Where the new text is to be written.
  int Descriptor() const noexcept { return file_.Get(); }
  const std::string& TemporaryName() const noexcept { return temporary_; }

  // Gives the temporary file the target's permission bits (and its owner and group where the
  // process may set them), writes it to disk, closes it and renames it over the target, which
  // other names of the old file (hard links) keep. Raises EInOutError naming the target, or
  // EFileChangedError when the target is no longer the file that was read (another file at its
  // name, or another size or modification time: another program changed it meanwhile); the target
  // is then as it was, or as the other program left it.
  void Commit();

 private:
  [[noreturn]] void Raise(int err) const;
  void RequireUnchanged() const;

  std::string target_;    // as the caller named it, for failures
  std::string resolved_;  // the file the name leads to
  std::string temporary_;
  struct stat original_ {};
  struct stat read_ {};                   // the target as it was read
  std::optional<SignalRemoval> removal_;  // while the temporary file is there under its name
  FileDescriptor file_;
  bool committed_ = false;
};

}  // namespace linejoin
