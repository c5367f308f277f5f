// Standard output sent into the very file being read is caught, as cat catches it.
#include "convert/io/same_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/failures/failures.h"
#include "convert/io/file_descriptor.h"
#include "support/test_support.h"

namespace linejoin {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Each row rewrites the book, records its status with stat, opens the output with the row's flags
// and hands both to the check. The two rows with an empty book share file, size and access mode,
// and differ in O_APPEND against O_TRUNC. Append is refused and truncate passes, so an empty input
// alone does not decide the answer.
TEST(RequireOutputIsNotInput, RefusesAnOutputThatWouldChangeTheInput) {
  TempDir dir;
  const std::string book = dir.File("book.txt");
  const std::string other = dir.File("other.txt");
  // Made before the loop because the outputs are opened without O_CREAT: a missing file would stop
  // the test at the IsOpen assertion.
  WriteFile(other, "x");
  struct Case {
    const char* why;
    std::string text;  // of the book
    std::string output;
    int flags;
    bool refused;
  };
  const Case cases[] = {
      {"appended to (>>)", "text", book, O_WRONLY | O_APPEND, true},
      {"written over from its start (1<>)", "text", book, O_RDWR, true},
      {"appended to while empty", "", book, O_WRONLY | O_APPEND, true},
      {"emptied by the shell first (>)", "", book, O_WRONLY | O_TRUNC, false},
      {"another file", "text", other, O_WRONLY | O_APPEND, false},
      {"a device", "text", "/dev/null", O_WRONLY | O_APPEND, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Written again for each row, since the rows need different contents in the same book.
    WriteFile(book, c.text);
    struct stat read {};
    ASSERT_EQ(::stat(book.c_str(), &read), 0);
    const FileDescriptor output(::open(c.output.c_str(), c.flags));
    ASSERT_TRUE(output.IsOpen());
    if (c.refused) {
      EXPECT_FAILURE(RequireOutputIsNotInput(output.Get(), read, "book.txt"), EInputIsOutputError,
                     "Input file is output file");
    } else {
      EXPECT_NO_THROW(RequireOutputIsNotInput(output.Get(), read, "book.txt"));
    }
  }
}

}  // namespace
}  // namespace linejoin
