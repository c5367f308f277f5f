// The failure classes: their hierarchy and messages.
#include "convert/failures/failures.h"

#include <gtest/gtest.h>

namespace linejoin {
namespace {

// Each failure is read through a reference to a base class, as a handler would see it, so the
// texts must survive the upcast. The dynamic casts pin which handlers match: a read, changed-file
// or same-file failure also counts as a stream error.
TEST(Failures, CarryTheirMessagesThroughWhatAndTheBaseClasses) {
  const EFOpenError open("Хлопни дважды");
  const Exception& base = open;
  const EStreamError& stream = open;
  EXPECT_STREQ(base.what(), "Cannot open file Хлопни дважды");
  EXPECT_EQ(stream.Message(), "Cannot open file Хлопни дважды");
  // An empty name is not replaced, so the message ends in its space.
  EXPECT_STREQ(EFOpenError("").what(), "Cannot open file ");

  const EReadError read;
  const EFilerError& filer = read;
  EXPECT_STREQ(filer.what(), "Stream read error");
  EXPECT_NE(dynamic_cast<const EStreamError*>(&filer), nullptr);

  const EFileChangedError changed;
  EXPECT_STREQ(changed.what(), "File changed during conversion");
  EXPECT_NE(dynamic_cast<const EFilerError*>(&changed), nullptr);
  const EInputIsOutputError same;
  EXPECT_STREQ(same.what(), "Input file is output file");
  EXPECT_NE(dynamic_cast<const EStreamError*>(&same), nullptr);

  // This one reaches a handler for std::exception but not one for EStreamError, so code that
  // catches stream errors must catch it separately.
  const EInOutError io(5);
  const std::exception& generic = io;
  EXPECT_STREQ(generic.what(), "File access denied");
  EXPECT_EQ(io.Code(), 5);
  EXPECT_EQ(dynamic_cast<const EStreamError*>(&generic), nullptr);
}

// Codes 2 to 5 have words of their own. The other codes in the table fall back to "I/O error " and
// the number.
TEST(Failures, InOutMessagesFollowTheirCode) {
  const std::pair<int, const char*> table[] = {
      {2, "File not found"},     {3, "Invalid filename"}, {4, "Too many open files"},
      {5, "File access denied"}, {32, "I/O error 32"},    {105, "I/O error 105"},
      {112, "I/O error 112"},    {1, "I/O error 1"},      {1028, "I/O error 1028"},
  };
  for (const auto& [code, message] : table) {
    EXPECT_STREQ(EInOutError(code).what(), message) << code;
  }
}

}  // namespace
}  // namespace linejoin
