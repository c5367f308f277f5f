// Messages of the failure classes.
#include "convert/failures/failures.h"

namespace linejoin {

// The name goes into the message only; FileName() stays empty until SetContext is called.
EFOpenError::EFOpenError(const std::string& fileName)
    : EStreamError("Cannot open file " + fileName) {}

EReadError::EReadError() : EFilerError("Stream read error") {}

EFileChangedError::EFileChangedError() : EFilerError("File changed during conversion") {}

EInputIsOutputError::EInputIsOutputError() : EStreamError("Input file is output file") {}

EInOutError::EInOutError(int code) : Exception(InOutMessage(code)), code_(code) {}

std::string InOutMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    default:
      // A code without a text of its own keeps its number in the message: 112 gives "I/O error
      // 112", and 0 or a negative code ends here too.
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace linejoin
