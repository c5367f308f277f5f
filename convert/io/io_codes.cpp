// errno to input/output code mapping.
#include "convert/io/io_codes.h"

#include <cerrno>

namespace linejoin {

namespace {

// Codes of errno values outside the table start here, so that none can land on 2 to 5, 32, 105
// or 112 by accident: errno 2 (ENOENT) must not read as "File not found" when it is really a
// missing folder, and so on.
constexpr int kUnmappedBase = 1000;

}  // namespace

int InOutCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:        // a folder on the way to the output is missing
    case ENOTDIR:       // a file stands where a folder should
    case ENAMETOOLONG:  // the name or one of its parts is longer than the system allows
    case ELOOP:         // the path runs in a loop of symbolic links
      return io_code::kPathNotFound;
    case EACCES:  // no permission
    case EPERM:   // an immutable or append-only file
    case EROFS:   // a read-only file system
    case EISDIR:  // the output names a folder
    case ETXTBSY:
      return io_code::kAccessDenied;
    case EMFILE:
    case ENFILE:
      return io_code::kTooManyOpenFiles;
    case EWOULDBLOCK:  // another run holds the lock on the output
      return io_code::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
      return io_code::kDiskFull;
    default:
      return kUnmappedBase + err;
  }
}

}  // namespace linejoin
