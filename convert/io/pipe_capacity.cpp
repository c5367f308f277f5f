// MakeRoomInPipe: the pipe's size read and set through fcntl, where Linux offers it.
#include "convert/io/pipe_capacity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>

namespace linejoin {

void MakeRoomInPipe(int fd, std::size_t bytes) noexcept {
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode) || bytes > INT_MAX) {
    return;
  }
  const int now = ::fcntl(fd, F_GETPIPE_SZ);
  if (now >= 0 && static_cast<std::size_t>(now) < bytes) {
    // Refused past the system's limit or the user's share of pipe memory: the pipe keeps its size.
    static_cast<void>(::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes)));
  }
#else
  static_cast<void>(fd);
  static_cast<void>(bytes);
#endif
}

}  // namespace linejoin
