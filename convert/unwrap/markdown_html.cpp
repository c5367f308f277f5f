// ReadHtmlStart: the starts of HTML blocks as CommonMark reads them.
#include "convert/unwrap/markdown_html.h"

#include <algorithm>
#include <array>

#include "convert/unwrap/character_kinds.h"

namespace linejoin {

namespace {

bool IsNameChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-';
}

bool SameLetters(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() &&
         std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

template <std::size_t N>
bool NamedIn(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(),
                     [name](std::string_view known) { return SameLetters(name, known); });
}

// Tags whose block runs to their closing tag, blank lines and all.
constexpr std::array<std::string_view, 4> kRawTags = {"pre", "script", "style", "textarea"};

// Tags of blocks, which break into a paragraph.
constexpr std::array<std::string_view, 62> kBlockTags = {
    "address",  "article",  "aside",    "base",       "basefont", "blockquote", "body",   "caption",
    "center",   "col",      "colgroup", "dd",         "details",  "dialog",     "dir",    "div",
    "dl",       "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",
    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",     "head",
    "header",   "hr",       "html",     "iframe",     "legend",   "li",         "link",   "main",
    "menu",     "menuitem", "nav",      "noframes",   "ol",       "optgroup",   "option", "p",
    "param",    "search",   "section",  "summary",    "table",    "tbody",      "td",     "tfoot",
    "th",       "thead",    "title",    "tr",         "track",    "ul"};

// The end of an attribute's value from `at`, just after its '='; npos where it is none.
std::size_t AttributeValueEnd(std::string_view text, std::size_t at) {
  if (at >= text.size()) {
    return std::string_view::npos;
  }
  if (text[at] == '"' || text[at] == '\'') {
    const std::size_t close = text.find(text[at], at + 1);
    return close == std::string_view::npos ? close : close + 1;
  }
  const std::size_t end = text.find_first_of(" \t\"'=<>`", at);
  const std::size_t stop = end == std::string_view::npos ? text.size() : end;
  return stop > at ? stop : std::string_view::npos;
}

// The end of a complete open tag whose name ends at `at`: its attributes, then '>' or "/>". A
// tag whose attributes go on past the line's end ends with the line.
std::size_t OpenTagEnd(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const std::size_t spaces = at;
    while (at < text.size() && IsBlankByte(text[at])) {
      ++at;
    }
    if (at < text.size() && text[at] == '>') {
      return at + 1;
    }
    if (text.substr(at).starts_with("/>")) {
      return at + 2;
    }
    if (at == text.size()) {
      return at;
    }
    const char first = text[at];
    if (at == spaces || !(IsAsciiLetter(first) || first == '_' || first == ':')) {
      return std::string_view::npos;
    }
    while (at < text.size() &&
           (IsNameChar(text[at]) || text[at] == '_' || text[at] == '.' || text[at] == ':')) {
      ++at;
    }
    std::size_t next = at;
    while (next < text.size() && IsBlankByte(text[next])) {
      ++next;
    }
    if (next < text.size() && text[next] == '=') {
      ++next;
      while (next < text.size() && IsBlankByte(text[next])) {
        ++next;
      }
      at = AttributeValueEnd(text, next);
      if (at == std::string_view::npos) {
        return at;
      }
    }
  }
  return at;
}

// Whether the whole of `content` is one complete open or closing tag.
bool IsTagAlone(std::string_view content, bool closing, std::size_t nameEnd) {
  std::size_t end = std::string_view::npos;
  if (closing) {
    end = nameEnd;
    while (end < content.size() && IsBlankByte(content[end])) {
      ++end;
    }
    end = end < content.size() && content[end] == '>' ? end + 1 : std::string_view::npos;
  } else {
    end = OpenTagEnd(content, nameEnd);
  }
  return end == content.size();
}

}  // namespace

HtmlStart ReadHtmlStart(std::string_view content) {
  if (content.size() < 2 || content[0] != '<') {
    return HtmlStart::kNone;
  }
  // Comments, processing instructions, declarations and CDATA.
  if (content[1] == '?' || content.starts_with("<!--") || content.starts_with("<![CDATA[") ||
      (content[1] == '!' && content.size() > 2 && IsAsciiLetter(content[2]))) {
    return HtmlStart::kBlock;
  }
  const bool closing = content[1] == '/';
  const std::size_t start = closing ? 2 : 1;
  if (start >= content.size() || !IsAsciiLetter(content[start])) {
    return HtmlStart::kNone;  // "<https://host>" is a link, "< 5" text
  }
  std::size_t nameEnd = start;
  while (nameEnd < content.size() && IsNameChar(content[nameEnd])) {
    ++nameEnd;
  }
  const std::string_view name = content.substr(start, nameEnd - start);
  const std::string_view rest = content.substr(nameEnd);
  const bool nameEnds =
      rest.empty() || IsBlankByte(rest[0]) || rest[0] == '>' || rest.starts_with("/>");
  if (!closing && NamedIn(name, kRawTags) &&
      (rest.empty() || IsBlankByte(rest[0]) || rest[0] == '>')) {
    return HtmlStart::kBlock;
  }
  if (nameEnds && NamedIn(name, kBlockTags)) {
    return HtmlStart::kBlock;
  }
  if (!NamedIn(name, kRawTags) && IsTagAlone(content, closing, nameEnd)) {
    return HtmlStart::kAloneTag;
  }
  return HtmlStart::kNone;
}

}  // namespace linejoin
