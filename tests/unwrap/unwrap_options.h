// Options of the automatic mode built field by field in tests: Options().Eol(EolChoice::kLf).
#pragma once

#include <cstddef>

#include "convert/text/text_conventions.h"

namespace linejoin::testing {

struct Options : UnwrapOptions {
  Options& Width(std::size_t value) {
    width = value;
    return *this;
  }
  Options& Laid(Layout value) {
    layout = value;
    return *this;
  }
  Options& Unit(CountingUnit value) {
    unit = value;
    return *this;
  }
  Options& Eol(EolChoice value) {
    eol = value;
    return *this;
  }
  Options& Dehyphenate() {
    dehyphenate = true;
    return *this;
  }
  Options& Read(Markup value) {
    markup = value;
    return *this;
  }
};

}  // namespace linejoin::testing
