// Step one of a conversion run: the whole input read into memory.
#pragma once

#include <sys/stat.h>

#include <string>

#include "convert/io/memory_stream.h"

namespace linejoin {

// Reads the file `name` (used unchanged) whole into `buffer`, under a shared advisory lock so
// that no run can be writing it meanwhile; the file is closed again before this returns or
// raises. A regular file is read by its size, anything else (a device, a file that says it is
// empty) to its end.
// Raises EFOpenError when the file cannot be opened for reading (a folder or a FIFO included, the
// latter without waiting for its writer), EStreamError
// when it holds 2 GiB or more or no memory is to be had, EReadError when fewer bytes arrive; each
// names the file and the system's reason where there is one. Returns the file's status.
struct stat LoadInputFile(const std::string& name, TMemoryStream& buffer);

// The same for an already open descriptor, which stays open; `name` is for messages only.
struct stat LoadInputDescriptor(int fd, const std::string& name, TMemoryStream& buffer);

}  // namespace linejoin
