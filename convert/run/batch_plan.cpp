// PlanBatch: files at once from -j and the descriptors left, buffers from the memory set aside.
#include "convert/run/batch_plan.h"

#include <algorithm>
#include <bit>

#include "convert/io/descriptor_budget.h"
#include "convert/run/batch_run.h"
#include "convert/unwrap/usable_cores.h"

namespace linejoin {

namespace {

// What a file holds on its own thread: one piece and one block.
constexpr std::size_t kBuffersPerFile = 2;

}  // namespace

Buffering BatchBuffering(std::size_t filesAtOnce, std::size_t files) noexcept {
  if (files <= 1) {
    return {};
  }
  const std::size_t share =
      kBatchBufferMemory / (std::max<std::size_t>(filesAtOnce, 1) * kBuffersPerFile);
  return {std::clamp(std::bit_floor(share), kSmallestBuffer, Buffering::kLargest), false};
}

std::size_t DefaultBatchJobs() noexcept {
  return UsableCores();
}

BatchPlan PlanBatch(std::size_t jobs, std::size_t files, std::size_t descriptorsLeft) noexcept {
  const std::size_t spare =
      descriptorsLeft > kDescriptorsKept ? descriptorsLeft - kDescriptorsKept : 0;
  BatchPlan plan;
  plan.filesAtOnce = std::max<std::size_t>(1, std::min({jobs, files, spare / kDescriptorsPerFile}));
  plan.unwrapThreads = UnwrapThreadsPerFile(jobs, plan.filesAtOnce);
  plan.analysesAtOnce = std::min(plan.filesAtOnce, UsableCores());
  plan.buffering = BatchBuffering(plan.filesAtOnce, files);
  return plan;
}

BatchPlan PlanBatch(std::size_t jobs, std::size_t files) noexcept {
  return PlanBatch(jobs, files, DescriptorsLeft());
}

}  // namespace linejoin
