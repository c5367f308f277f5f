// ConversionShare: one counter of the conversions in flight, read as each begins.
#include "convert/library/thread_share.h"

#include <algorithm>
#include <atomic>

#include "convert/run/batch_plan.h"
#include "convert/unwrap/worker_pool.h"

namespace linejoin {

namespace {

std::atomic<std::size_t> inFlight{0};

}  // namespace

ConversionShare::ConversionShare() noexcept : atOnce_(inFlight.fetch_add(1) + 1) {}

ConversionShare::~ConversionShare() {
  inFlight.fetch_sub(1);
}

std::size_t ConversionShare::UnwrapThreads() const noexcept {
  return std::max<std::size_t>(1, DefaultUnwrapThreads() / atOnce_);
}

Buffering ConversionShare::FileBuffering() const noexcept {
  return BatchBuffering(atOnce_, atOnce_);
}

}  // namespace linejoin
