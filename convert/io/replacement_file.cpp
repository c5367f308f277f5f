// ReplacementFile: mkostemp beside the target, fsync, fchown and fchmod, rename.
#include "convert/io/replacement_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "convert/failures/failures.h"
#include "convert/io/io_codes.h"

namespace linejoin {

namespace {

constexpr std::string_view kMarker = ".linejoin-tmp-XXXXXX";
constexpr std::size_t kMaxNameLength = NAME_MAX;

// The name of the temporary file: hidden, after the target's, cut so that it fits a folder entry.
std::string TemporaryPattern(const std::string& resolved) {
  const std::size_t slash = resolved.rfind('/');
  const std::string folder = resolved.substr(0, slash + 1);
  std::string base = resolved.substr(slash + 1);
  const std::size_t room = kMaxNameLength - 1 - kMarker.size();
  if (base.size() > room) {
    base.resize(room);
  }
  return folder + "." + base + std::string(kMarker);
}

// Makes the rename itself last across a crash; a folder that cannot be synced changes nothing.
void SyncFolderOf(const std::string& resolved) {
  const std::string folder = resolved.substr(0, resolved.rfind('/') + 1);
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) {
    ::fsync(dir.Get());
  }
}

}  // namespace

void ReplacementFile::Raise(int err) const {
  EInOutError failure(err == 0 ? io_code::kAccessDenied : InOutCodeFromErrno(err));
  failure.SetContext(target_, err);
  throw failure;
}

ReplacementFile::ReplacementFile(const std::string& target, const struct stat& read)
    : target_(target), read_(read) {
  RemoveTemporaryFilesOnSignal();
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(target.c_str(), nullptr),
                                                          &::free);
  if (resolved == nullptr) {
    Raise(errno);
  }
  resolved_ = resolved.get();
  if (::stat(resolved_.c_str(), &original_) != 0) {
    Raise(errno);
  }
  // Only a regular file can be replaced by a new one; a device or a pipe has no text to replace.
  if (!S_ISREG(original_.st_mode)) {
    Raise(0);
  }
  // The rename needs only the folder's permission: a file its owner protected from writing would
  // be replaced all the same.
  if (::faccessat(AT_FDCWD, resolved_.c_str(), W_OK, AT_EACCESS) != 0) {
    Raise(errno);
  }
  temporary_ = TemporaryPattern(resolved_);
  removal_.emplace();
  file_.Reset(removal_->Create(temporary_, O_CLOEXEC));
  if (!file_.IsOpen()) {
    const int err = errno;
    removal_.reset();
    // The folder exists (the name was just resolved in it) yet takes no file: a file system of
    // the system's own, such as /proc.
    Raise(err == ENOENT ? 0 : err);
  }
}

ReplacementFile::ReplacementFile(const std::string& target)
    : ReplacementFile(target, [&] {
        struct stat now {};
        ::stat(target.c_str(), &now);
        return now;
      }()) {}

ReplacementFile::~ReplacementFile() {
  // The name stays registered for removal on a signal until the file is gone.
  if (!committed_ && removal_) {
    ::unlink(temporary_.c_str());
  }
}

void ReplacementFile::RequireUnchanged() const {
  // Gone from its name counts as changed too: the other program's doing is kept.
  struct stat now {};
  if (::stat(resolved_.c_str(), &now) != 0 || now.st_dev != read_.st_dev ||
      now.st_ino != read_.st_ino || now.st_size != read_.st_size ||
      now.st_mtim.tv_sec != read_.st_mtim.tv_sec || now.st_mtim.tv_nsec != read_.st_mtim.tv_nsec) {
    EFileChangedError failure;
    failure.SetContext(target_, 0);
    throw failure;
  }
}

void ReplacementFile::Commit() {
  const int fd = file_.Get();
  // The owner first: changing it clears the set-user-ID and set-group-ID bits.
  if ((original_.st_uid != ::geteuid() || original_.st_gid != ::getegid()) &&
      ::fchown(fd, original_.st_uid, original_.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), original_.st_gid);
  }
  if (::fchmod(fd, original_.st_mode & 07777) != 0 || ::fsync(fd) != 0) {
    Raise(errno);
  }
  if (::close(file_.Release()) != 0) {
    Raise(errno);
  }
  // As late as can be: what another program wrote into the file until now is not lost.
  RequireUnchanged();
  if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
    Raise(errno);
  }
  committed_ = true;
  removal_.reset();
  SyncFolderOf(resolved_);
}

}  // namespace linejoin
