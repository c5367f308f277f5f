// The one place where the system's errno values become the input/output codes users see.
#pragma once

namespace linejoin {

// Codes with a meaning of their own; every other errno keeps a distinct code (see
// InOutCodeFromErrno).
namespace io_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;
inline constexpr int kNoStandardOutput = 105;
inline constexpr int kDiskFull = 112;
}  // namespace io_code

// Maps an errno value from an output operation onto the code that chooses EInOutError's message.
int InOutCodeFromErrno(int err);

}  // namespace linejoin
