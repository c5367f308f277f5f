// The library's options as the runs and the rules take them.
#pragma once

#include "convert/run/file_conversion.h"
#include "convert/text/text_conventions.h"
#include "linejoin/linejoin.h"

namespace linejoin {

// The automatic mode's overrides that `options` gives.
UnwrapOptions ToUnwrapOptions(const Options& options);

// The rule and overrides of `options`, on one thread with the default buffering.
ConversionMode ToConversionMode(const Options& options);

}  // namespace linejoin
