// The errno mapping behind EInOutError's codes.
#include "convert/io/io_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace linejoin {
namespace {

// Several errno values share a code, so the errno cannot be recovered from it. A missing file
// gives 3, not 2, and thus the message "Invalid filename".
TEST(IoCodes, MapEachKnownConditionOntoItsCode) {
  const std::pair<int, int> table[] = {
      {ENOENT, 3},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},  {EACCES, 5},
      {EPERM, 5},    {EROFS, 5},    {EISDIR, 5},       {EMFILE, 4}, {ENFILE, 4},
      {ENOSPC, 112}, {EDQUOT, 112}, {EWOULDBLOCK, 32},
  };
  for (const auto& [err, code] : table) {
    EXPECT_EQ(InOutCodeFromErrno(err), code) << "errno " << err;
  }
}

TEST(IoCodes, GiveEveryOtherErrnoADistinctCodeOfItsOwn) {
  const std::set<int> meaningful = {2, 3, 4, 5, 32, 105, 112};
  std::set<int> seen;
  for (int err = 1; err < 200; ++err) {
    const int code = InOutCodeFromErrno(err);
    // Codes in the set may be shared by several errno values and are skipped. For the rest, insert
    // reports false as soon as a code comes up twice.
    if (meaningful.count(code) == 0) {
      EXPECT_TRUE(seen.insert(code).second) << "errno " << err << " shares code " << code;
    }
  }
}

}  // namespace
}  // namespace linejoin
