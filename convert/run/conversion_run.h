// One conversion from an input file to an output file.
#pragma once

#include <cstddef>
#include <string>

#include "convert/io/output_file.h"

namespace linejoin {

// Reads `inputName` whole, then creates (or empties) `outputName` and writes the joined text to
// it in blocks of `blockSize` bytes; an empty `outputName` writes standard output. Both names are
// used unchanged and may name the same file (by any two of its names), which is then replaced
// safely: the text is written into a new file beside it, which is renamed over it once whole.
// Raises EFOpenError, EStreamError or EReadError before the output is touched, and EInOutError
// when the output cannot be created, written or closed; the output then keeps the blocks written
// so far, and the file is closed.
void ConvertTextFile(const std::string& inputName, const std::string& outputName,
                     std::size_t blockSize = OutputFile::kWindowBlockSize);

// The same with standard input as the input; `inputLabel` names it in messages.
void ConvertStandardInput(const std::string& inputLabel, const std::string& outputName,
                          std::size_t blockSize = OutputFile::kWindowBlockSize);

}  // namespace linejoin
