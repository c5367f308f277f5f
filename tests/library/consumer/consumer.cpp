// Someone else's program over the installed library: unwraps a text, in pieces too, and reports
// a failure. Prints "ok" and exits 0 when each gives what it should.
#include <linejoin/linejoin.h>

#include <cstdio>
#include <string>

namespace {

// Appends each run it is given, so the text compared at the end is right whether the output comes
// in one run or in many.
class Collected : public linejoin::Sink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes.data(), bytes.size()); }
  std::string text;
};

// Hands the condition back so that main can gather the results, and names a failure on stderr,
// which leaves stdout with "ok" or nothing.
bool Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "consumer: %s\n", what);
  }
  return holds;
}

}  // namespace

int main() {
  // Three lines are exactly 40 characters long, the first among them, and none is longer, hence
  // the width of 40 expected below.
  const std::string wrapped =
      "The lighthouse keeper climbed the stairs\n"
      "each evening before the sun went down,\n"
      "counting the steps as his father had\n"
      "counted them, and lit the lamp.\n"
      "\n"
      "Nobody had told him that the new harbour\n"
      "had a light of its own now, bright and\n"
      "electric, and that no captain needed his\n"
      "lamp any more.\n";
  const std::string joined =
      "The lighthouse keeper climbed the stairs each evening before the sun went down, counting "
      "the steps as his father had counted them, and lit the lamp.\n"
      "\n"
      "Nobody had told him that the new harbour had a light of its own now, bright and "
      "electric, and that no captain needed his lamp any more.\n";
  bool ok = Check(linejoin::Unwrap(wrapped) == joined, "Unwrap gave another text");
  Collected sink;
  linejoin::UnwrapStream stream(sink);
  // The first line takes 41 bytes with its break, so a cut at 50 falls inside "evening". Each
  // piece is a temporary string gone at the end of its statement, so the stream cannot rely on
  // those bytes after Feed returns.
  stream.Feed(wrapped.substr(0, 50));
  stream.Feed(wrapped.substr(50));
  const linejoin::Report report = stream.Finish();
  // Check stands to the left of && so that it still runs, and reports, after an earlier failure.
  ok = Check(sink.text == joined, "UnwrapStream gave another text") && ok;
  ok = Check(report.analysis && report.analysis->width == 40, "the width found is not 40") && ok;
  try {
    // Neither path exists. The text expected below names the first, so the input has to be what is
    // reported. An exception of another type is not caught here and ends the program without "ok".
    linejoin::ConvertFile("/nonexistent/book.txt", "/nonexistent/out.txt");
    ok = Check(false, "a missing file converted");
  } catch (const linejoin::EFOpenError& failure) {
    ok = Check(linejoin::FailureText(failure) ==
                   "/nonexistent/book.txt: Cannot open file (No such file or directory).",
               "the failure said something else") &&
         ok;
  }
  if (ok) {
    std::puts("ok");
  }
  return ok ? 0 : 1;
}
