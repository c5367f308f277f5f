// Reading the input whole, through the reader the streamed runs use.
#include "convert/io/input_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "convert/failures/failures.h"
#include "convert/io/input_reader.h"

namespace linejoin {

namespace {

// Reads into `into` until `count` bytes are there or the input ends; returns how many came.
std::int64_t ReadUpTo(InputReader& input, char* into, std::int64_t count) {
  std::int64_t got = 0;
  while (got < count) {
    const std::size_t n = input.Read(into + got, static_cast<std::size_t>(count - got));
    if (n == 0) {
      break;
    }
    got += static_cast<std::int64_t>(n);
  }
  return got;
}

// A regular file is read by its size, which is checked before anything is allocated: the
// buffer's size is a signed 32-bit value. A file cut short raises in Read.
void LoadBySize(InputReader& input, TMemoryStream& buffer) {
  buffer.SetSize(input.SizeLeft());
  ReadUpTo(input, buffer.Memory(), buffer.Size());
}

// A pipe or device tells no size: read to its end, growing the buffer as the bytes come.
void LoadToEnd(InputReader& input, TMemoryStream& buffer) {
  constexpr std::int64_t kFirstCapacity = 1 << 20;
  buffer.SetSize(0);
  for (;;) {
    if (buffer.Size() == buffer.Capacity()) {
      if (buffer.Capacity() == TMemoryStream::kMaxSize) {
        // A byte more would not fit; only fail when there is one.
        char probe;
        if (ReadUpTo(input, &probe, 1) == 0) {
          return;
        }
        throw EStreamError("Out of memory while expanding memory stream");
      }
      const std::int64_t doubled =
          std::max<std::int64_t>(kFirstCapacity, 2 * std::int64_t{buffer.Capacity()});
      buffer.Reserve(std::min(doubled, TMemoryStream::kMaxSize));
    }
    const std::int32_t before = buffer.Size();
    const std::int64_t room = buffer.Capacity() - before;
    buffer.SetSize(buffer.Capacity());
    const std::int64_t got = ReadUpTo(input, buffer.Memory() + before, room);
    buffer.SetSize(before + got);
    if (got < room) {
      return;
    }
  }
}

// Loads the whole input, naming the file in any failure that does not name one yet.
struct stat Load(InputReader input, TMemoryStream& buffer) {
  try {
    if (input.CanRewind()) {
      LoadBySize(input, buffer);
    } else {
      LoadToEnd(input, buffer);
    }
  } catch (Exception& failure) {
    if (failure.FileName().empty()) {
      failure.SetContext(input.Name(), failure.SystemError());
    }
    throw;
  }
  return input.Status();
}

}  // namespace

struct stat LoadInputDescriptor(int fd, const std::string& name, TMemoryStream& buffer) {
  return Load(InputReader::Borrow(fd, name), buffer);
}

struct stat LoadInputFile(const std::string& name, TMemoryStream& buffer) {
  // A FIFO would hold the run until some program wrote it to its end, or for ever.
  InputReader input = InputReader::Open(name, InputReader::Wait::kNever);
  if (S_ISFIFO(input.Status().st_mode)) {
    EFOpenError failure(name);
    failure.SetContext(name, 0);
    throw failure;
  }
  return Load(std::move(input), buffer);
}

}  // namespace linejoin
