// Wrapped texts for the automatic mode's tests and benchmarks: a greedy wrapper in the manner of
// Python's textwrap, sample prose in English and Russian, and the Cyrillic code pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace linejoin::testing {

// Characters in UTF-8 `text`: every byte but continuation bytes.
inline std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return count;
}

struct WrapStyle {
  std::size_t width = 72;
  std::string firstIndent;      // before a paragraph's first line, counted in the width
  bool breakOnHyphens = false;  // may break after the hyphen of "well-known"
  bool trailingSpace = false;   // a line broken at a space keeps that space
};

// A word's text with its break points ('~': where it may be split with a hyphen) removed.
inline std::string Shown(std::string_view word) {
  std::string shown;
  for (const char c : word) {
    if (c != '~') {
      shown += c;
    }
  }
  return shown;
}

// Greedy wrapping of one paragraph (words separated by single spaces), lengths in characters:
// a line ends only where the next word, or the part of it up to a break point, does not fit.
// A word longer than the width stands alone on an over-long line.
inline std::vector<std::string> GreedyWrap(std::string_view paragraph, const WrapStyle& style) {
  std::vector<std::string> lines;
  std::string line = style.firstIndent;
  bool empty = true;
  const auto fits = [&](const std::string& candidate) {
    return Utf8Length(candidate) <= style.width;
  };
  const auto end = [&](bool atSpace) {
    lines.push_back(line + (atSpace && style.trailingSpace ? " " : ""));
    line.clear();
    empty = true;
  };
  std::size_t from = 0;
  while (from < paragraph.size()) {
    std::size_t to = paragraph.find(' ', from);
    to = to == std::string_view::npos ? paragraph.size() : to;
    std::string word(paragraph.substr(from, to - from));
    from = to + 1;
    for (;;) {
      const std::string gap = empty ? "" : " ";
      if (fits(line + gap + Shown(word))) {
        line += gap + Shown(word);
        empty = false;
        break;
      }
      bool split = false;
      for (std::size_t at = word.size() - 1; at > 0 && !split; --at) {
        std::string head;
        if (word[at] == '~') {
          head = Shown(word.substr(0, at)) + "-";
        } else if (style.breakOnHyphens && word[at] == '-' && at + 1 < word.size()) {
          head = Shown(word.substr(0, at + 1));
        } else {
          continue;
        }
        if (fits(line + gap + head)) {
          line += gap + head;
          end(false);
          word = word.substr(at + 1);
          split = true;
        }
      }
      if (split) {
        continue;
      }
      if (empty) {
        line += Shown(word);
        empty = false;
        break;
      }
      end(true);
    }
  }
  if (!empty) {
    lines.push_back(line);
  }
  return lines;
}

// How paragraphs are told apart: an indented first line, an empty line between, or nothing.
enum class Paragraphs { kIndented, kBlankLines, kFlush };

// Paragraphs wrapped and laid out, every line ended by `lineBreak` (the last one too).
inline std::string WrapText(const std::vector<std::string>& paragraphs, WrapStyle style,
                            Paragraphs layout, std::string_view lineBreak = "\n") {
  if (layout == Paragraphs::kIndented && style.firstIndent.empty()) {
    style.firstIndent = "    ";
  }
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (layout == Paragraphs::kBlankLines && i > 0) {
      text += lineBreak;
    }
    for (const std::string& line : GreedyWrap(paragraphs[i], style)) {
      text += line;
      text += lineBreak;
    }
  }
  return text;
}

// What unwrapping `WrapText` should give: each paragraph on one line.
inline std::string UnwrappedText(const std::vector<std::string>& paragraphs, Paragraphs layout,
                                 std::string_view lineBreak = "\n") {
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (layout == Paragraphs::kBlankLines && i > 0) {
      text += lineBreak;
    }
    text += layout == Paragraphs::kIndented ? "    " : "";
    text += Shown(paragraphs[i]);
    text += lineBreak;
  }
  return text;
}

inline const std::vector<std::string>& EnglishParagraphs() {
  static const std::vector<std::string> paragraphs = {
      "The lighthouse keeper climbed the stairs each evening before the sun went down, counting "
      "the steps as his father had counted them, and lit the lamp that warned the ships away "
      "from the rocks below the cliff.",
      "Nobody in the village remembered a night when the light had failed. The fishermen set "
      "their clocks by it, and the children who could not sleep watched the beam sweep across "
      "the ceiling of their rooms until their eyes closed at last. It never failed.",
      "In the winter the storms came from the north and the spray reached the gallery, so that "
      "the glass had to be cleaned twice a day. He did not complain; he had chosen the work, and "
      "he liked the long hours alone with the sea and the wind. He was happy.",
      "One morning a letter arrived from the harbour office. It said that the lamp would be "
      "replaced by an automatic one in the spring, and that his services would no longer be "
      "needed after that. He read it twice and put it away in a drawer. Then he went out.",
      "He spent the last months writing down everything he knew about the coast: the currents, "
      "the shoals that moved after every storm, the names the old sailors had given to each "
      "rock. Nobody asked him for it, but he wrote it all the same. Then he left.",
  };
  return paragraphs;
}

inline const std::vector<std::string>& RussianParagraphs() {
  static const std::vector<std::string> paragraphs = {
      "Смотритель маяка каждый вечер поднимался по лестнице ещё до заката, считая ступени, как "
      "считал их когда-то его отец, и зажигал огонь, который предупреждал корабли о скалах под "
      "обрывом.",
      "Никто в деревне не помнил ночи, когда свет погас бы. Рыбаки сверяли по нему часы, а дети, "
      "которым не спалось, смотрели, как луч скользит по потолку их комнат, пока глаза сами не "
      "закрывались. Так было всегда.",
      "Зимой с севера приходили бури, и брызги долетали до галереи, так что стекло приходилось "
      "мыть дважды в день. Он не жаловался: он сам выбрал эту работу и любил долгие часы наедине "
      "с морем и ветром.",
      "Однажды утром из портовой конторы пришло письмо. В нём говорилось, что весной фонарь "
      "заменят автоматическим и что после этого его услуги больше не понадобятся. Он прочёл "
      "письмо дважды и убрал его в ящик стола.",
      "Последние месяцы он записывал всё, что знал о побережье: течения, мели, которые "
      "смещались после каждой бури, имена, которые старые моряки дали каждой скале. Никто его "
      "об этом не просил, но он всё равно писал.",
  };
  return paragraphs;
}

// `word` with its first letter in upper case (Latin or Russian).
inline std::string Capitalized(std::string_view word) {
  std::string out(word);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') {
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  } else if (out.size() > 1 && out[0] == '\xD0' && static_cast<unsigned char>(out[1]) >= 0xB0) {
    out[1] = static_cast<char>(out[1] - 0x20);  // а..п
  } else if (out.size() > 1 && out[0] == '\xD1' && static_cast<unsigned char>(out[1]) < 0x90) {
    out[0] = '\xD0';
    out[1] = static_cast<char>(out[1] + 0x20);  // р..я
  }
  return out;
}

// `count` paragraphs of random sentences from `words`, for texts of any size.
inline std::vector<std::string> RandomParagraphs(const std::vector<std::string_view>& words,
                                                 std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  std::uniform_int_distribution<int> sentenceWords(4, 16);
  std::uniform_int_distribution<int> sentences(1, 6);
  std::vector<std::string> paragraphs;
  for (std::size_t p = 0; p < count; ++p) {
    std::string paragraph;
    for (int s = sentences(random); s > 0; --s) {
      for (int w = sentenceWords(random); w > 0; --w) {
        const std::string_view next = words[word(random)];
        const bool opens = paragraph.empty() || paragraph.back() == '.';
        paragraph += paragraph.empty() ? "" : " ";
        paragraph += opens ? Capitalized(next) : std::string(next);
        if (w > 1 && random() % 9 == 0) {
          paragraph += ',';
        }
      }
      paragraph += '.';
    }
    paragraphs.push_back(paragraph);
  }
  return paragraphs;
}

inline const std::vector<std::string_view>& EnglishWords() {
  static const std::vector<std::string_view> words = {
      "the",   "keeper",   "climbed", "stairs", "each",    "evening", "before", "sun",
      "went",  "down",     "lamp",    "of",     "ships",   "grey",    "water",  "harbour",
      "light", "and",      "a",       "to",     "coast",   "storm",   "rocks",  "currents",
      "he",    "remember", "village", "night",  "glass",   "in",      "wind",   "automatic",
      "it",    "was",      "never",   "sea",    "morning", "letter",  "office", "replaced"};
  return words;
}

inline const std::vector<std::string_view>& RussianWords() {
  static const std::vector<std::string_view> words = {
      "смотритель", "маяка",   "каждый",  "вечер",   "поднимался", "по",      "лестнице", "ещё",
      "до",         "заката",  "и",       "зажигал", "огонь",      "который", "корабли",  "о",
      "скалах",     "под",     "обрывом", "никто",   "в",          "деревне", "не",       "помнил",
      "ночи",       "рыбаки",  "часы",    "дети",    "луч",        "потолку", "зимой",    "с",
      "севера",     "бури",    "стекло",  "дважды",  "он",         "работу",  "море",     "ветром",
      "письмо",     "конторы", "весной",  "фонарь",  "побережье",  "течения", "мели",     "моряки",
      "скале",      "всё",     "равно",   "писал",   "на",         "что",     "как",      "они"};
  return words;
}

// UTF-8 Russian text in a single-byte code page; characters outside it become '?'.
inline std::string ToCodePage(std::string_view utf8, bool koi8r) {
  // KOI8-R orders its letters by the Latin alphabet: а is 0xC1, б 0xC2, ц 0xC3 ...
  static const char32_t kKoi8Lower[32] = {U'ю', U'а', U'б', U'ц', U'д', U'е', U'ф', U'г',
                                          U'х', U'и', U'й', U'к', U'л', U'м', U'н', U'о',
                                          U'п', U'я', U'р', U'с', U'т', U'у', U'ж', U'в',
                                          U'ь', U'ы', U'з', U'ш', U'э', U'щ', U'ч', U'ъ'};
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++at;
      continue;
    }
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    at += size;
    unsigned byte = '?';
    if (!koi8r) {
      byte = cp >= 0x410 && cp <= 0x44F ? 0xC0 + (cp - 0x410)
             : cp == U'ё'               ? 0xB8
             : cp == U'Ё'               ? 0xA8
             : cp == U'—'               ? 0x97
                                        : '?';
    } else if (cp == U'ё' || cp == U'Ё') {
      byte = cp == U'ё' ? 0xA3 : 0xB3;
    } else {
      const bool upper = cp >= 0x410 && cp < 0x430;
      const char32_t lower = upper ? cp + 0x20 : cp;
      for (unsigned i = 0; i < 32; ++i) {
        if (kKoi8Lower[i] == lower) {
          byte = (upper ? 0xE0 : 0xC0) + i;
        }
      }
    }
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace linejoin::testing
