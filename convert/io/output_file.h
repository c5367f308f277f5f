// The buffered writer of a conversion run's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/io/file_descriptor.h"
#include "convert/io/io_buffer.h"
#include "convert/io/write_behind.h"
#include "convert/text/byte_sink.h"

namespace linejoin {

// How an OutputFile hands its bytes to the system.
enum class WriteStyle {
  // Exactly blocks of the block size, and a terminal gets every Put at once: the window's way.
  kWindow,
  // Full blocks are written on a thread of their own while the next is filled (on the caller's
  // when the system gives no more threads); a terminal gets whole lines (or a full buffer), not a
  // write per Put.
  kCommandLine,
  // As kCommandLine, with every block written on the caller's thread: for conversions that run
  // many at once, and keep the cores busy by themselves.
  kCommandLineInline,
};

// Writes the bytes it is given, unchanged, to a file or to standard output, in blocks of a fixed
// size: a full block goes out when the next byte arrives, the rest at Close. A terminal (a
// console or a serial port) gets its bytes as WriteStyle says. Every failure raises EInOutError
// with its code, naming the file (empty for standard output) and the system's reason.
// Destroyed while open, it closes the file without writing out what is still buffered.
class OutputFile final : public ByteSink {
 public:
  // The window writes small blocks; the command line a size that suits pipes and disks.
  static constexpr std::size_t kWindowBlockSize = 128;
  static constexpr std::size_t kCommandLineBlockSize = 1024 * 1024;

  // Binds to `name`, used unchanged; an empty name stands for standard output. No file operation.
  explicit OutputFile(std::string name, std::size_t blockSize = kWindowBlockSize,
                      WriteStyle style = WriteStyle::kWindow);
  ~OutputFile() override = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or empties it when it exists, after taking an exclusive advisory lock on it
  // (code 32 while another run holds it). Standard output is taken as it is and never emptied;
  // code 105 when it is closed or cannot be written.
  void Rewrite();
  // Opens for output onto `fd`, a file the caller has made and keeps: Close writes out the rest
  // and leaves it open. Failures name the bound name.
  void Attach(int fd);
  // Writes out the rest of the buffer and closes the file (standard output stays open).
  void Close();

  bool IsOpen() const noexcept { return open_; }
  // Every byte handed to Put since this writer was made.
  std::uint64_t BytesPut() const noexcept { return bytesBeforeBlock_ + Fill(); }

 private:
  // Puts go into the block being filled; a terminal lends no room, so that each Put is seen.
  void Overflow(std::string_view bytes) override;
  std::size_t Fill() const noexcept { return static_cast<std::size_t>(RoomStart() - block_); }
  void SetFill(std::size_t fill) noexcept;
  // Empties the block being filled; its bytes count as put, though they never go out.
  void DropFill() noexcept;
  // Stops any writer thread, dropping what it still holds; no block is lent until UseOwnBlock or
  // Opened gives one.
  void StopWritingBehind();
  // Puts go into buffer_, made when first needed: a writer that writes behind never needs one.
  void UseOwnBlock();
  void WriteOut(const char* data, std::size_t count);
  [[noreturn]] void Raise(int code, int err) const;
  [[noreturn]] void RaiseErrno(int err) const;
  void WriteOutLines();
  void Opened();
  void SendBlock(std::size_t count);
  void OpenNamed();
  void TakeStandardOutput();

  std::string name_;
  std::size_t blockSize_;
  WriteStyle style_;
  std::optional<IoBuffer> buffer_;
  char* block_ = nullptr;               // the block being filled: buffer_, or one of writeBehind_'s
  std::uint64_t bytesBeforeBlock_ = 0;  // bytes put before the block being filled
  FileDescriptor owned_;                // empty for standard output, which is never closed here
  int fd_ = -1;
  bool isTerminal_ = false;
  bool open_ = false;
  // Last, so that its thread ends before anything it writes with goes.
  std::unique_ptr<WriteBehind> writeBehind_;
};

}  // namespace linejoin
