// A batch's plan: files at once within the descriptors left, buffers within the memory set aside.
#include "convert/run/batch_plan.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "convert/run/batch_run.h"

namespace linejoin {
namespace {

constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kKiB = 1 << 10;

TEST(PlanBatch, FitsTheFilesAtOnceToTheDescriptorsLeft) {
  struct Case {
    const char* why;
    std::size_t jobs, files, descriptors, filesAtOnce;
  };
  // The expected counts keep 8 descriptors back and give each file two: 1021 left makes (1021 - 8)
  // / 2 = 506 files, and 17 left makes 9 / 2 = 4. With 5 or 0 left the unsigned subtraction would
  // wrap, so the result must stop at 1.
  const Case cases[] = {
      {"as many as asked for", 16, 500, 100000, 16},
      {"no more than there are files", 16, 3, 100000, 3},
      {"the default limit of 1024 with -j 1024", 1024, 2000, 1024 - 3, (1024 - 3 - 8) / 2},
      {"ulimit -n 64 with -j 64", 64, 500, 64 - 3, (64 - 3 - 8) / 2},
      {"ulimit -n 20 with -j 16", 16, 500, 20 - 3, 4},
      {"a limit that leaves room for one file only", 16, 500, 5, 1},
      {"no descriptor left: one, to fail with the system's reason", 16, 500, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(PlanBatch(c.jobs, c.files, c.descriptors).filesAtOnce, c.filesAtOnce);
  }
}

TEST(PlanBatch, ShareUnwrapThreadsAmongTheFilesItConvertsAtOnce) {
  // Fewer files at once than -j asks for leave threads over for each.
  const BatchPlan fitted = PlanBatch(8, 500, 8 + 2 * 2);
  // 12 descriptors less the 8 kept back leave two each for exactly 2 files.
  EXPECT_EQ(fitted.filesAtOnce, 2u);
  EXPECT_EQ(fitted.unwrapThreads, UnwrapThreadsPerFile(8, 2));
  EXPECT_LE(fitted.analysesAtOnce, fitted.filesAtOnce);
}

TEST(BatchBuffering, OneFileAloneReadsAheadAndWritesBehindInFullBuffers) {
  const Buffering alone = BatchBuffering(1, 1);
  EXPECT_EQ(alone.size, Buffering::kLargest);
  EXPECT_TRUE(alone.overlap);
}

TEST(BatchBuffering, FilesOfABatchShareTheSameMemoryWhateverTheirNumber) {
  struct Case {
    std::size_t filesAtOnce, size;
  };
  // Each file needs two buffers. 16 files with 1 MiB buffers take 32 MiB; a 17th would pass that,
  // so the size halves to 512 KiB, and 1024 files come down to 16 KiB.
  const Case cases[] = {{1, kMiB},        {15, kMiB},       {16, kMiB},
                        {17, 512 * kKiB}, {400, 32 * kKiB}, {1024, 16 * kKiB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filesAtOnce);
    const Buffering buffering = BatchBuffering(c.filesAtOnce, 2000);
    EXPECT_EQ(buffering.size, c.size);
    // Overlap stays off even for one file at once, because 2000 files are in the batch; only
    // BatchBuffering(1, 1) turned it on.
    EXPECT_FALSE(buffering.overlap);
  }
  for (std::size_t filesAtOnce = 1; filesAtOnce <= 1024; ++filesAtOnce) {
    ASSERT_LE(filesAtOnce * 2 * BatchBuffering(filesAtOnce, 2000).size, kBatchBufferMemory)
        << filesAtOnce;
  }
}

}  // namespace
}  // namespace linejoin
