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

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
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
  temporary_ = TemporaryPattern(resolved_);
  file_.Reset(::mkostemp(temporary_.data(), O_CLOEXEC));
  if (!file_.IsOpen()) {
    Raise(errno);
  }
  removal_.emplace(temporary_);
}

ReplacementFile::~ReplacementFile() {
  // The name is registered exactly while the temporary file exists under it.
  if (!committed_ && removal_) {
    ::unlink(temporary_.c_str());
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
  if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
    Raise(errno);
  }
  committed_ = true;
  removal_.reset();
  SyncFolderOf(resolved_);
}

}  // namespace linejoin
