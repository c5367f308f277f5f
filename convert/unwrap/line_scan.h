// The automatic mode's first pass over the bytes of a text: where each line's break is, and the
// facts of its bytes that describing the line needs (its UTF-8 continuation bytes, where its
// first word ends, whether it holds a mark of structure), found 16 or 32 bytes at a time. The
// rules then read the line off these facts and a few of its bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace linejoin {

// What the scan of one line of a piece found. Positions are in the piece.
struct LineScan {
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t kFactsBytes = 256;

  std::size_t begin = kNone;  // where the line begins; kNone before any scan
  std::size_t end = 0;        // where its break is, or the piece's end where it has none
  // Whether the facts below were read: they are for lines shorter than kFactsBytes (and for one
  // of kFactsBytes that runs to the piece's end).
  bool facts = false;
  std::size_t textStart = 0;  // after the spaces it begins with
  // From textStart on: the first space, and the first mark ('|', a tab, '$', and in UTF-8 the
  // byte 0xE2) or second of two spaces in a row; `end` where there is none.
  std::size_t firstSpace = 0;
  std::size_t firstMarked = 0;
  // UTF-8 continuation bytes in the line, and of them those before firstSpace; counted only
  // where the scanner counts them.
  std::size_t continuations = 0;
  std::size_t wordContinuations = 0;
};

// The vectors a scan classifies bytes with: the widest the processor has, or one way named, so
// that the tests hold each way the processor has to the same facts.
enum class ScanVectors : std::uint8_t { kWidest, kAvx2, kSse2, kOneByOne };

// Whether this processor, and this build, scans with `vectors`.
bool CanScanWith(ScanVectors vectors) noexcept;

// Scans the lines of one piece at a time.
class LineScanner {
 public:
  // `countContinuations`: where characters are counted. `utf8Marks`: where the text is read as
  // UTF-8, whose dashes, quotation marks and box drawing begin with the byte 0xE2. `vectors`:
  // one CanScanWith allows.
  LineScanner(bool countContinuations, bool utf8Marks,
              ScanVectors vectors = ScanVectors::kWidest) noexcept;

  void Reset(std::string_view piece) noexcept {
    piece_ = piece;
    last_ = LineScan{};
  }
  // Reads the lines scanned from now on as the constructor's arguments say.
  void ReadAs(bool countContinuations, bool utf8Marks) noexcept {
    counting_ = countContinuations;
    utf8Marks_ = utf8Marks;
    scan_ = ways_[counting_][utf8Marks_];
  }

  // Scans the line of the piece that begins at `from`: returns where its break is (the piece's
  // size where it has none) and keeps what it found as Last().
  // Inline: every line of a text is scanned, and the call of the way of scanning is enough.
  std::size_t Scan(std::size_t from) noexcept {
    scan_(piece_, from, counting_, utf8Marks_, last_);
    return last_.end;
  }
  const LineScan& Last() const noexcept { return last_; }

 private:
  using ScanFunction = void (*)(std::string_view, std::size_t, bool, bool, LineScan&) noexcept;

  std::string_view piece_;
  // The way of scanning made for each reading: by whether continuation bytes are counted, and
  // whether 0xE2 is a mark.
  std::array<std::array<ScanFunction, 2>, 2> ways_;
  ScanFunction scan_ = nullptr;
  bool counting_;
  bool utf8Marks_;
  LineScan last_;
};

// The breaks of a piece for LineSplitter::Feed, found by scanning each line of it, so that the
// line handed on next is the scanner's Last().
struct ScannedBreaks {
  LineScanner& scanner;
  const char* piece;
  std::size_t size;
  const char* Next(const char* from) noexcept {
    const std::size_t at = scanner.Scan(static_cast<std::size_t>(from - piece));
    return at == size ? nullptr : piece + at;
  }
};

}  // namespace linejoin
