// CountMarkSpacing and the verdicts read from its counts.
#include "convert/unwrap/mark_spacing.h"

#include <array>

namespace linejoin {

namespace {

// So many marks show how a text sets them; with fewer, it is left as if it spaced them.
constexpr std::uint64_t kFewestMarks = 20;
// At most one mark in this many set apart by a space: a text that glues them.
constexpr std::uint64_t kSpacedShare = 50;

bool Glues(std::uint64_t glued, std::uint64_t spaced) {
  return glued >= kFewestMarks && spaced * kSpacedShare <= glued;
}

// Whether the character that begins with byte `c` may be a mark: ASCII brackets and punctuation,
// and in UTF-8 the lead bytes of « » “ ” ‘ ’ „ … ¡ ¿, in a code page its signs below the letters.
constexpr bool MayBeMark(unsigned char c, Script script) {
  switch (c) {
    case '(':
    case '[':
    case ')':
    case ']':
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
      return true;
    default:
      break;
  }
  if (c < 0x80) {
    return false;
  }
  return script == Script::kUtf8 ? c == 0xC2 || c == 0xE2 : c < 0xC0;
}

using ByteSet = std::array<bool, 256>;

constexpr ByteSet MarkBytesOf(Script script) {
  ByteSet bytes{};
  for (unsigned c = 0; c < bytes.size(); ++c) {
    bytes[c] = MayBeMark(static_cast<unsigned char>(c), script);
  }
  return bytes;
}

// MayBeMark as a lookup, built from it so that the two cannot disagree; the code pages are read
// alike.
constexpr ByteSet kUtf8MarkBytes = MarkBytesOf(Script::kUtf8);
constexpr ByteSet kCodePageMarkBytes = MarkBytesOf(Script::kWindows1251);

// Without a branch a byte: the eight looks are or-ed as numbers.
bool AnyMarkInEight(const unsigned char* bytes, const ByteSet& marks) {
  unsigned any = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    any |= static_cast<unsigned>(marks[bytes[i]]);
  }
  return any != 0;
}

// The first byte from `at` on that may begin a mark, or the end. Every other byte is a step of one
// byte that counts nothing, so passing over them all at once counts the same marks; most of a
// line's bytes are letters, and a lookup each, eight at a time with one branch, costs a fraction
// of MayBeMark's comparisons.
std::size_t NextPossibleMark(std::string_view content, std::size_t at, const ByteSet& marks) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
  while (at + 8 <= content.size() && !AnyMarkInEight(bytes + at, marks)) {
    at += 8;
  }
  while (at < content.size() && !marks[bytes[at]]) {
    ++at;
  }
  return at;
}

}  // namespace

bool IsClosingMark(const CharReader& reader, std::string_view text, std::size_t at) {
  std::size_t length = 0;
  const CharKind kind = reader.At(at, length);
  if (kind == CharKind::kCloseQuote) {
    return text[at] != '"' && text[at] != '\'';
  }
  if (kind != CharKind::kSentenceEnd && kind != CharKind::kComma) {
    return false;
  }
  if (at + length >= text.size()) {
    return true;
  }
  const CharKind next = reader.At(at + length, length);
  return next == CharKind::kSpace || next == CharKind::kCloseQuote || next == CharKind::kComma;
}

void CountMarkSpacing(std::string_view content, Script script, MarkSpacing& counts) {
  const CharReader reader(content, script);
  const ByteSet& marks = script == Script::kUtf8 ? kUtf8MarkBytes : kCodePageMarkBytes;
  std::size_t length = 0;
  for (std::size_t at = NextPossibleMark(content, 0, marks); at < content.size();
       at = NextPossibleMark(content, at + length, marks)) {
    const CharKind kind = reader.At(at, length);
    // What comes after an opening mark tells, and what comes before a closing one.
    if (IsOpeningMark(kind) && (at == 0 || content[at - 1] == ' ') &&
        at + length < content.size()) {
      ++(content[at + length] == ' ' ? counts.spacedOpenings : counts.gluedOpenings);
    } else if (at > 0 && IsClosingMark(reader, content, at)) {
      ++(content[at - 1] == ' ' ? counts.spacedClosings : counts.gluedClosings);
    }
  }
}

bool GluesOpenings(const MarkSpacing& counts) {
  return Glues(counts.gluedOpenings, counts.spacedOpenings);
}

bool GluesClosings(const MarkSpacing& counts) {
  return Glues(counts.gluedClosings, counts.spacedClosings);
}

}  // namespace linejoin
