// linejoin as a library: unwrap a text in memory, in pieces or from file to file, by the
// automatic mode or the window's fixed rule. Failures are the exceptions of linejoin/failures.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linejoin/failure_line.h"
#include "linejoin/failures.h"
#include "linejoin/text_kinds.h"

namespace linejoin {

// How to convert: the automatic mode (the default), which reads each text's line endings,
// encoding, wrap width and layout, with what it should take as given instead; or the window's
// fixed rule. An option left empty is the analysis's to decide; the options of the automatic
// mode cannot be given with `fixed`.
struct Options {
  bool fixed = false;
  std::optional<std::size_t> width = {};  // the wrap width in the counting unit, 1 to kMaxWrapWidth
  std::optional<Layout> layout = {};      // kIndent, kBlank or kFlush
  std::optional<CountingUnit> count = {};
  std::optional<EolChoice> eol = {};  // how kept breaks are written; kKeep when empty
  bool dehyphenate = false;           // remove the hyphen of a word split across lines
  std::optional<Markup> markup = {};  // kMarkdown, or kNone: change white space only
};

// Raises EOptionError when `options` cannot run: a width out of range, a layout or markup an
// option cannot ask for (kMixed, kPlain), or an option of the automatic mode with `fixed`. Every
// function below checks its options so before it reads or writes anything.
void CheckOptions(const Options& options);

// The options' values from the words of the command line ("indent", "chars", "crlf",
// "markdown"); EOptionError for any other word ("layout takes indent, blank or flush, not
// 'centre'").
Layout ParseLayout(std::string_view word);
CountingUnit ParseCount(std::string_view word);
EolChoice ParseEol(std::string_view word);
Markup ParseMarkup(std::string_view word);

// What the automatic mode found in a text and what it did with its breaks: what
// `linejoin-cli --explain` prints.
struct Analysis {
  std::size_t width = 0;  // the wrap width in `unit`; 0 when none was found and nothing joined
  CountingUnit unit = CountingUnit::kBytes;
  Layout layout = Layout::kFlush;
  Encoding encoding = Encoding::kSingleByte;
  bool byteOrderMark = false;
  LineEnding lineEnding = LineEnding::kNone;  // of every break of the text
  Markup markup = Markup::kPlain;
  bool flowed = false;     // format=flowed
  bool justified = false;  // every full line ran to the width, its word gaps widened
  // The wrap widths of margins (an indent in columns, 1 up) and of levels of quoting (1 up) that
  // differ from the text's, in order.
  std::vector<std::pair<std::size_t, std::size_t>> marginWidths;
  std::vector<std::pair<std::size_t, std::size_t>> quotedWidths;
  std::uint64_t breaksJoined = 0;
  std::uint64_t breaksKept = 0;

  // No wrap width was found in a text that has line breaks, so none was joined.
  bool FoundNoWidth() const noexcept { return width == 0 && breaksKept > 0; }
};

// What one conversion read and wrote, and in the automatic mode what it found and did.
struct Report {
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
  std::optional<Analysis> analysis;  // empty for the fixed rule
};

// Where a conversion writes: the converted bytes in order, in runs of any size, always on the
// thread that called the conversion. Write may raise; the failure ends the conversion and passes
// through to its caller.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// The converted text of `text`. Raises EOptionError, and EEncodingError for a text in UTF-16 or
// UTF-32 in the automatic mode.
std::string Unwrap(std::string_view text, const Options& options = {});

// The same into `sink`, with the report.
Report Unwrap(std::string_view text, Sink& sink, const Options& options = {});

// What the automatic mode finds in `text` and does with its breaks; the converted text is not
// kept. EOptionError with `fixed`.
Analysis Explain(std::string_view text, const Options& options = {});

// A text converted as it is handed over in pieces, into the sink given: Feed the pieces in order,
// then Finish. The output is that of Unwrap over the whole text wherever it was cut, except where
// the automatic mode's analysis needs more than the first 6 MiB of a text (lines longer than a
// few hundred KiB): it then decides from those. Until the analysis has what it needs (about
// 512 KiB of lines) the pieces are held, and nothing is written. After Finish, or after Feed or
// Finish raised (the text under way is then dropped), the stream takes a new text.
class UnwrapStream {
 public:
  explicit UnwrapStream(Sink& sink, const Options& options = {});
  ~UnwrapStream();
  UnwrapStream(const UnwrapStream&) = delete;
  UnwrapStream& operator=(const UnwrapStream&) = delete;

  void Feed(std::string_view piece);
  Report Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Converts the file `input` into the file `output` (created, or emptied once the input has been
// read as far as the analysis needs), streamed in constant memory. Both are file names, "-"
// included; the same file by any two names is converted in place. Raises the failures of the
// command line's conversions, each naming its file (Exception::FileName()) and, where the
// system gave one, its reason (Exception::SystemError()).
Report ConvertFile(const std::string& input, const std::string& output,
                   const Options& options = {});

// Replaces `file` by its converted text: written into a new file beside it, which takes its
// place once whole, with its permissions; whatever fails, the original stays whole.
Report ConvertInPlace(const std::string& file, const Options& options = {});

}  // namespace linejoin
