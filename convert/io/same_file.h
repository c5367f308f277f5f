// Whether two names reach one file: by device and inode, so that links and ./ are caught too.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "convert/failures/failures.h"

namespace linejoin {

// Whether `name` (symbolic links followed) is the regular file that `status` describes. Devices,
// pipes and the like are shared by everyone and never count as the same file.
inline bool NamesSameFile(const struct stat& status, const std::string& name) {
  struct stat other {};
  return S_ISREG(status.st_mode) && ::stat(name.c_str(), &other) == 0 &&
         other.st_dev == status.st_dev && other.st_ino == status.st_ino;
}

// Raises EInputIsOutputError naming `inputName` when the descriptor `output` (standard output
// sent to a file) is the regular file that `input` describes and writing it would change what is
// read: the file is not empty, or the output appends to it. An empty file emptied by the shell
// (`> book.txt`) is no conflict: there is nothing to read.
inline void RequireOutputIsNotInput(int output, const struct stat& input,
                                    const std::string& inputName) {
  struct stat status {};
  if (!S_ISREG(input.st_mode) || ::fstat(output, &status) != 0 || status.st_dev != input.st_dev ||
      status.st_ino != input.st_ino) {
    return;
  }
  const int flags = ::fcntl(output, F_GETFL);
  if (status.st_size > 0 || (flags >= 0 && (flags & O_APPEND) != 0)) {
    EInputIsOutputError failure;
    failure.SetContext(inputName, 0);
    throw failure;
  }
}

}  // namespace linejoin
