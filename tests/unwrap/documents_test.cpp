// The automatic mode on documents: prose in margins, quoted mail, hanging indents, code, tables,
// rules and Markdown, each wrapped as the programs that make such documents wrap them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convert/text/byte_sink.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "unwrap/wrapped_documents.h"

namespace linejoin {
namespace {

std::string UnwrapText(std::string_view text, const UnwrapOptions& options = {}) {
  StringSink sink;
  Unwrap(text, options, sink);
  return sink.Text();
}

TEST(Documents, RandomDocumentsComeOutAsTheirBlocksWereWritten) {
  std::mt19937 random(2026);
  for (int i = 0; i < 40; ++i) {
    const std::size_t width = 50 + random() % 40;
    const testing::Document document = testing::RandomDocument(random, 30, width);
    SCOPED_TRACE(::testing::Message() << "document #" << i << " at width " << width);
    ASSERT_EQ(UnwrapText(document.wrapped), document.unwrapped) << document.wrapped;
  }
}

TEST(Documents, MarkdownComesOutAsItRendersWithItsCodeAsItWas) {
  std::mt19937 random(3);
  for (int i = 0; i < 40; ++i) {
    const std::size_t width = 50 + random() % 40;
    const testing::Document document = testing::RandomMarkdown(random, 20, width);
    SCOPED_TRACE(::testing::Message() << "document #" << i << " at width " << width);
    ASSERT_EQ(UnwrapText(document.wrapped), document.unwrapped) << document.wrapped;
  }
}

}  // namespace
}  // namespace linejoin
