// Whether two names reach one file: by device and inode, so that links and ./ are caught too.
#pragma once

#include <sys/stat.h>

#include <string>

namespace linejoin {

// Whether `name` (symbolic links followed) is the regular file that `status` describes. Devices,
// pipes and the like are shared by everyone and never count as the same file.
inline bool NamesSameFile(const struct stat& status, const std::string& name) {
  struct stat other {};
  return S_ISREG(status.st_mode) && ::stat(name.c_str(), &other) == 0 &&
         other.st_dev == status.st_dev && other.st_ino == status.st_ino;
}

}  // namespace linejoin
