// Where Markdown reads a line as the start of a block of HTML, and where its tags are only part of
// a paragraph's text.
#pragma once

#include <cstdint>
#include <string_view>

namespace linejoin {

enum class HtmlStart : std::uint8_t {
  kNone,      // no block: text, or tags with more after them ("<a href=…><img …></a>")
  kBlock,     // a block that may break into a paragraph: "<div>", "<!-- …", "<pre>"
  kAloneTag,  // any other tag alone on its line ("<img src=…>"): a block only after a blank line
};

// How `content`, a line's text without its indent and trailing white space, opens.
HtmlStart ReadHtmlStart(std::string_view content);

}  // namespace linejoin
