// The failure hierarchy every conversion step raises; a front end shows what() as the message.
#pragma once

#include <exception>
#include <string>

namespace linejoin {

// Root of every failure the system raises. Holds the message shown to the user.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

  // The file the failure concerns and the system's error number behind it (0 when there is
  // none): the command line names both, the window shows the message alone. A layer that knows
  // them sets them, also on a failure passing through it (catch by reference, set, rethrow).
  const std::string& FileName() const noexcept { return fileName_; }
  int SystemError() const noexcept { return systemError_; }
  void SetContext(std::string fileName, int systemError) {
    fileName_ = std::move(fileName);
    systemError_ = systemError;
  }

 private:
  std::string message_;
  std::string fileName_;
  int systemError_ = 0;
};

// A stream could not be sized or grown (also: an input too large for the buffer).
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// The input file could not be opened for reading.
class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const std::string& fileName);
};

class EFilerError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// Fewer bytes could be read than the input holds.
class EReadError : public EFilerError {
 public:
  EReadError();
};

// A file converted in place was changed by another program meanwhile (appended to, rewritten,
// or replaced by another file): its new text would lose that change, so it is not put in place.
class EFileChangedError : public EFilerError {
 public:
  EFileChangedError();
};

// The output is the very file being read (standard output sent to the input file), so writing
// it would change the input under the run.
class EInputIsOutputError : public EStreamError {
 public:
  EInputIsOutputError();
};

// An output operation failed; Code() is the input/output code that chose the message.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  int Code() const noexcept { return code_; }

 private:
  int code_;
};

// The text is in an encoding that the automatic mode cannot convert without corrupting it.
class EEncodingError : public Exception {
 public:
  using Exception::Exception;
};

// Options that cannot go together or a value an option does not take, given to the library:
// "width takes a whole number from 1 to 100000, not 0", "width cannot be used with fixed".
class EOptionError : public Exception {
 public:
  using Exception::Exception;
};

// The message an input/output code stands for: "File not found", ..., "I/O error 112".
std::string InOutMessage(int code);

}  // namespace linejoin
