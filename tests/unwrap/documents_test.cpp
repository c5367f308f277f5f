// The automatic mode on documents: prose in margins, quoted mail, hanging indents, code, tables,
// rules and Markdown, each wrapped as the programs that make such documents wrap them.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "convert/text/byte_sink.h"
#include "convert/unwrap/text_analysis.h"
#include "convert/unwrap/unwrap.h"
#include "unwrap/wrapped_documents.h"

namespace linejoin {
namespace {

std::string UnwrapText(std::string_view text, const UnwrapOptions& options = {}) {
  StringSink sink;
  Unwrap(text, options, sink);
  return sink.Text();
}

struct DocumentCase {
  std::string name;
  std::string input;
  std::string expected;
  UnwrapOptions options;
};

void PrintTo(const DocumentCase& c, std::ostream* out) {
  *out << c.name;
}

// Small documents whose width is given, so that each shows one rule; the analysis of documents is
// shown by the random ones below.
std::vector<DocumentCase> DocumentCases() {
  UnwrapOptions width40;
  width40.width = 40;
  UnwrapOptions markdown = width40;
  markdown.markup = Markup::kMarkdown;
  UnwrapOptions none = width40;
  none.markup = Markup::kNone;
  none.width = 36;
  UnwrapOptions width44 = width40;
  width44.width = 44;
  UnwrapOptions width48 = width40;
  width48.width = 48;
  const std::string prose =
      "the keeper climbed the stairs each\nevening before the sun went down.\n";
  const std::string paths =
      "the keeper wrote the log at /var/lib/\nlighthouse/log each evening, and the\n"
      "oil for the lamp in /usr/share/lamp/\noil before the sun went down.\n";
  return {
      {"continuation_margin_goes_with_the_break",
       "   the keeper climbed the stairs each\n   evening before the sun went down.\n",
       "   the keeper climbed the stairs each evening before the sun went down.\n", width40},
      {"quoted_lines_keep_their_prefix_once",
       "> the keeper climbed the stairs each\n> evening before the sun went down.\n"
       "> > and lit the lamp that warned ships\n> > away from the rocks.\n",
       "> the keeper climbed the stairs each evening before the sun went down.\n"
       "> > and lit the lamp that warned ships away from the rocks.\n",
       width40},
      {"no_markup_reads_no_prefix",
       "> the keeper climbed the stairs each\n> evening before the sun went down.\n",
       "> the keeper climbed the stairs each > evening before the sun went down.\n", none},
      {"list_item_hangs_its_lines_under_its_text",
       "  * 4.6 Finding the Program's Executable\n    and Associated Files\n",
       "  * 4.6 Finding the Program's Executable and Associated Files\n", width40},
      {"entry_set_with_its_first_line_out_goes_on_under_it",
       "c - the keeper climbed the stairs each\n    evening before the sun went down.\n"
       "d - the lamp\n",
       "c - the keeper climbed the stairs each evening before the sun went down.\nd - the lamp\n",
       width40},
      {"deeper_branch_or_line_under_a_short_label_keeps_its_break",
       "--\\ admin - the keeper climbed the stairs\n    --\\ main - the lamp of the house\n\n"
       "Contents\n  the_keeper_climbed_the_stairs_each_evening\n",
       "--\\ admin - the keeper climbed the stairs\n    --\\ main - the lamp of the house\n\n"
       "Contents\n  the_keeper_climbed_the_stairs_each_evening\n",
       width40},
      {"link_a_browser_kept_whole_on_the_last_line_joins",
       "the keeper climbed, as in\n[5]Section 3.1 of the log.\n\n"
       "the keeper climbed, as in\n[5]Section 3.1 of the log\nand more of the keeper.\n",
       "the keeper climbed, as in [5]Section 3.1 of the log.\n\n"
       "the keeper climbed, as in\n[5]Section 3.1 of the log\nand more of the keeper.\n",
       width40},
      {"sentence_naming_a_variable_of_make_is_prose",
       "so we all be sure to keep it in $(DESTDIR)\nvariable of the keeper.\n",
       "so we all be sure to keep it in $(DESTDIR) variable of the keeper.\n", width44},
      {"short_line_naming_a_variable_is_prose",
       "the keeper used it in place of ${Source}\nfor the lamps of the harbour.\n",
       "the keeper used it in place of ${Source} for the lamps of the harbour.\n", width40},
      {"sentence_naming_a_variable_before_a_bracket_is_prose",
       "be written as $(prefix)/bin. (If you are\nusing the lamp, write it so.)\n",
       "be written as $(prefix)/bin. (If you are using the lamp, write it so.)\n", width40},
      {"program_line_naming_variables_keeps_its_break",
       "install -m 755 ${srcdir}/lamp keeper\n${bindir}/the-lamp\n",
       "install -m 755 ${srcdir}/lamp keeper\n${bindir}/the-lamp\n", width40},
      {"tagged_paragraph_joins_at_a_typesetters_hyphen",
       "   -b     print C-style escapes for charac\u2010\n          ters that are not graphic\n",
       "   -b     print C-style escapes for charac\u2010ters that are not graphic\n", width44},
      {"table_rows_rules_and_program_text_keep_their_breaks",
       "| package | popcon | votes of the keeper |\n|---------|--------|---------------|\n"
       "\u2502 keeper  \u2502 lamps of every night \u2502\n%\n$ apt-get install the-lamp keeper\n"
       "if (lamp.lit()) { keeper.wait(); lamp {\n",
       "| package | popcon | votes of the keeper |\n|---------|--------|---------------|\n"
       "\u2502 keeper  \u2502 lamps of every night \u2502\n%\n$ apt-get install the-lamp keeper\n"
       "if (lamp.lit()) { keeper.wait(); lamp {\n",
       width40},
      {"columns_set_by_spaces_keep_their_breaks",
       "$(PRE_INSTALL)     # Pre-install commands\nfollow the keeper up the stairs\n",
       "$(PRE_INSTALL)     # Pre-install commands\nfollow the keeper up the stairs\n", width40},
      {"fields_of_settings_keep_their_lines",
       "Option: Aptitude::CmdLine::Keep-Going\nDefault: false for the keeper\n"
       "Description: the keeper climbed the\nstairs each evening.\n",
       "Option: Aptitude::CmdLine::Keep-Going\nDefault: false for the keeper\n"
       "Description: the keeper climbed the stairs each evening.\n",
       width40},
      {"markdown_joins_a_paragraph_whatever_its_lengths",
       "The keeper\nclimbed the stairs.\n\n- one item\n- another item\n\n```\nthe keeper climbed "
       "the "
       "stairs each\nevening\n```\n\nA line broken hard  \nthere.\n",
       "The keeper climbed the stairs.\n\n- one item\n- another item\n\n```\nthe keeper climbed "
       "the "
       "stairs each\nevening\n```\n\nA line broken hard  \nthere.\n",
       markdown},
      // A converter that wraps headings too: the rest before the blank line goes on with it; a
      // heading that was not full stays as it is.
      {"markdown_heading_wrapped_before_its_blank_line_joined",
       "## 5.7. Specifying the package section\nand priority\n\nThe keeper climbed.\n\n"
       "## A heading\nThe keeper climbed.\n\n## The keeper climbed the\nstairs\n\nDone.\n",
       "## 5.7. Specifying the package section and priority\n\nThe keeper climbed.\n\n"
       "## A heading\nThe keeper climbed.\n\n## The keeper climbed the\nstairs\n\nDone.\n",
       markdown},
      // Tags with text after them are the paragraph's text; a tag alone opens a block after a
      // blank line, and a block's tag wherever it stands.
      {"markdown_tags_with_more_after_them_go_on_with_the_paragraph",
       "Thanks to all who help.\n<a href=\"x\"><img src=\"y\"></a>\n"
       "<a href=\"z\"><img src=\"w\"></a>\n\n<img src=\"logo.svg\" alt=\"logo\"\n"
       "align=\"right\">\n\nThe keeper\n<div>\nthe keeper\n</div>\n",
       "Thanks to all who help. <a href=\"x\"><img src=\"y\"></a> <a href=\"z\"><img "
       "src=\"w\"></a>\n\n<img src=\"logo.svg\" alt=\"logo\"\nalign=\"right\">\n\nThe keeper\n"
       "<div>\nthe keeper\n</div>\n",
       markdown},
      // Only "-", "+", "*" and numbers open Markdown's list items, and bars make a row only in a
      // table: under its delimiter row, or above it as its header and the header's wrapped rest.
      {"markdown_item_goes_on_into_a_dash_and_bars_outside_a_table",
       "- [csso-loader](https://x.org/csso)\n  \u2013 `webpack` loader\n"
       "- `Long | number | string`: the sum\n  of this and the other.\n\n"
       "[Prev](p.html) | [Up](u.html)|\n[Next](n.html)\n---|---|---\n| keeper | lamp |\n",
       "- [csso-loader](https://x.org/csso) \u2013 `webpack` loader\n"
       "- `Long | number | string`: the sum of this and the other.\n\n"
       "[Prev](p.html) | [Up](u.html)| [Next](n.html)\n---|---|---\n| keeper | lamp |\n",
       markdown},
      // A line the wrapper filled was wrapped, whatever program it names; one it did not fill
      // stays, as a converter that puts code in a list's paragraphs leaves it.
      {"markdown_filled_line_that_ends_as_a_program_does_joins",
       "- `bigInt(-15).toArray(1)` => { value:\n  [1, 1, 1], isNegative: true }\n\n"
       "  * Build it so:\n    $ make install\n",
       "- `bigInt(-15).toArray(1)` => { value: [1, 1, 1], isNegative: true }\n\n"
       "  * Build it so:\n    $ make install\n",
       markdown},
      // However full, three lines of one word each are a list: a table of contents whose
      // links a converter writes with underscores; an entry's wrapped rest still goes on.
      {"three_lines_of_one_word_are_a_list_however_full",
       "Table of Contents\n   7.2._Verifying_the_installation\n"
       "   7.3._Checking_the_maintainer_code\n   7.4._Using_lintian\n"
       "   6.7._What_are_those_dirs_at_the\n   archives?\n",
       "Table of Contents\n   7.2._Verifying_the_installation\n"
       "   7.3._Checking_the_maintainer_code\n   7.4._Using_lintian\n"
       "   6.7._What_are_those_dirs_at_the archives?\n",
       width40},
      {"definition_between_two_terms_is_a_block_of_its_own",
       "  Row row;\n      Specifies the uppermost row here.\n  RowAlign alignment;\n"
       "      must be Top or Bottom. If it is\n      taller, it is placed so.\n",
       "  Row row;\n      Specifies the uppermost row here.\n  RowAlign alignment;\n"
       "      must be Top or Bottom. If it is taller, it is placed so.\n",
       width40},
      {"stand_in_for_a_picture_stands_alone",
       "To find a package whose name you know,\npress / to open the search dialog:\n"
       "[[search dialog]]\nThe keeper climbed the stairs each day.\n",
       "To find a package whose name you know, press / to open the search dialog:\n"
       "[[search dialog]]\nThe keeper climbed the stairs each day.\n",
       width40},
      {"xml_declaration_stands_alone",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n     aptitude-run-state-bundle\n"
       "[Prev] Command-line reference\n",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n     aptitude-run-state-bundle\n"
       "[Prev] Command-line reference\n",
       width40},
      // A converter from HTML ends each row of a table in a hard break, its rule too, and wraps
      // the rows longer than its width: a row goes on to the line that ends in one.
      {"markdown_table_row_goes_on_to_its_hard_break",
       "package| size| description  \n---|---|---  \n[apt-get](https://example.org/pool/apt-\n"
       "get)| 12| the keeper climbed the stairs\neach evening before the sun went down  \n"
       "lamp| 3| the lamp of the house  \n[keeper](https://example.org/pool/keeper)| 9| log\n",
       "package| size| description  \n---|---|---  \n"
       "[apt-get](https://example.org/pool/apt-get)| 12| the keeper climbed the stairs each "
       "evening before the sun went down  \n"
       "lamp| 3| the lamp of the house  \n[keeper](https://example.org/pool/keeper)| 9| log\n",
       markdown},
      // A block quote inside a list item is set in to the item's text, up to three columns
      // past it; four columns past it, the marks open code. A fence inside the quote holds code
      // too, and the item goes on after the quote.
      {"markdown_quote_inside_an_item_keeps_its_prefix_once",
       "- The keeper climbed the stairs each\n  evening.\n\n"
       "    > the keeper climbed the stairs each\n    > evening before the sun went down.\n"
       "    >\n    > ```\n    > the keeper\n    > climbed\n    > ```\n\n"
       "  Then he lit the lamp that warned\n  ships.\n\n"
       "  - The keeper climbed the stairs.\n\n      > the keeper climbed the stairs\n"
       "      > each evening.\n\n"
       "- Another item:\n\n      > the keeper climbed the stairs\n      > each evening.\n",
       "- The keeper climbed the stairs each evening.\n\n"
       "    > the keeper climbed the stairs each evening before the sun went down.\n"
       "    >\n    > ```\n    > the keeper\n    > climbed\n    > ```\n\n"
       "  Then he lit the lamp that warned ships.\n\n"
       "  - The keeper climbed the stairs.\n\n"
       "      > the keeper climbed the stairs each evening.\n\n"
       "- Another item:\n\n      > the keeper climbed the stairs\n      > each evening.\n",
       markdown},
      // A quote set in to an item's text closes the items inside it: code is indented from the
      // text of the item it is in.
      {"markdown_quote_inside_an_item_closes_the_items_inside_it",
       "- The keeper climbed the stairs.\n  -   He lit the lamp.\n\n"
       "    > the keeper climbed the stairs\n    > each evening.\n\n"
       "      the keeper climbed the stairs\n      each evening.\n",
       "- The keeper climbed the stairs.\n  -   He lit the lamp.\n\n"
       "    > the keeper climbed the stairs each evening.\n\n"
       "      the keeper climbed the stairs\n      each evening.\n",
       markdown},
      {"a_word_longer_than_the_width_joins_on_both_sides",
       "the keeper wrote down every rock at\nhttps://example.org/harbour/office/letters/keeper\n"
       "and left.\n",
       "the keeper wrote down every rock at "
       "https://example.org/harbour/office/letters/keeper and left.\n",
       width40},
      // A browser that cuts addresses longer than its line cuts them at its last column; one
      // that leaves them past the width only happens to end a line there.
      {"words_cut_at_the_last_column_join_whole",
       "   the keeper wrote the address down as\n   https://example.org/harbour/office/le\n"
       "   tters/keeper/log/of-the-lighthouse\n   and then he wrote\n"
       "   https://example.org/harbour/office/ke\n   eper/lamp and left.\n",
       "   the keeper wrote the address down as "
       "https://example.org/harbour/office/letters/keeper/log/of-the-lighthouse and then he wrote "
       "https://example.org/harbour/office/keeper/lamp and left.\n",
       width40},
      {"words_left_past_the_width_are_not_cut_where_one_ends_at_it",
       "   the keeper wrote the address down as\n"
       "   https://example.org/harbour/office/letters/keeper/log\n   and then he wrote\n"
       "   https://example.org/harbour/office/ke\n   and the keeper wrote\n"
       "   https://example.org/harbour/office/letters/lamp/log\n   and then\n"
       "   https://example.org/harbour/office/lo\n   and left.\n",
       "   the keeper wrote the address down as "
       "https://example.org/harbour/office/letters/keeper/log and then he wrote "
       "https://example.org/harbour/office/ke and the keeper wrote "
       "https://example.org/harbour/office/letters/lamp/log and then "
       "https://example.org/harbour/office/lo and left.\n",
       width40},
      // A browser sets a footnote's number after a caret, glued to it; a caret before a word is
      // no such mark.
      {"caret_before_a_bracket_joins_without_a_space",
       "the keeper lit the lamp each evening ^\n[12] and wrote the hours of it in his\n"
       "log, where a prefix caret, as in the ^\nnotation, stands for the lamp he lit.\n",
       "the keeper lit the lamp each evening ^[12] and wrote the hours of it in his log, where a "
       "prefix caret, as in the ^ notation, stands for the lamp he lit.\n",
       width40},
      {"no_break_spaces_set_a_margin",
       "\u00a0\u00a0 the keeper climbed the stairs each\n\u00a0\u00a0 evening before the sun.\n",
       "\u00a0\u00a0 the keeper climbed the stairs each evening before the sun.\n", width40},
      {"starred_heading_stands_alone_with_its_closing_run",
       "**** 6.1.2. Separating the patches of\n****\nthe keeper climbed the stairs each\n"
       "evening before the sun went down.\n",
       "**** 6.1.2. Separating the patches of ****\nthe keeper climbed the stairs each evening "
       "before the sun went down.\n",
       width40},
      {"back_at_the_margin_after_a_list_item_is_a_new_block",
       "   1. the keeper climbed the stairs of\n      the lighthouse before the sunset\n"
       "      went down and lit the lamp of\nNobody had told him about the new\nharbour.\n",
       "   1. the keeper climbed the stairs of the lighthouse before the sunset went down and lit "
       "the "
       "lamp of\nNobody had told him about the new harbour.\n",
       width40},
      {"back_at_the_margin_after_a_list_items_second_line_is_a_new_block",
       "    * the keeper climbed the stairs of\n      the lighthouse before the sun\n"
       "Nobody had told him about the new\nharbour.\n",
       "    * the keeper climbed the stairs of the lighthouse before the sun\n"
       "Nobody had told him about the new harbour.\n",
       width40},
      {"heading_ending_in_its_link_stands_alone",
       "   7.5. Interaction with the keeper of the house\u00b6\n"
       "       The keeper climbed the stairs each evening\n       before the sun.\n",
       "   7.5. Interaction with the keeper of the house\u00b6\n"
       "       The keeper climbed the stairs each evening before the sun.\n",
       width48},
      // lynx draws the bullets of the fourth and fifth levels with '#' and '@': an entry of a table
      // of contents, its link numbered, hangs its lines under its text, as those of the levels
      // above do; a shell's prompt stays program text.
      {"fourth_level_bullet_before_a_link_hangs_its_lines",
       "   # [16]6.3.2. The keeper of the house\n     and the lamp\n   # [17]6.3.3. Choices\n"
       "   @ [18]6.3.3.1. The keeper of the lamp\n     house\n\n"
       "   # ls -l /var/lib/keeper/lamp/of/the\n     house\n",
       "   # [16]6.3.2. The keeper of the house and the lamp\n   # [17]6.3.3. Choices\n"
       "   @ [18]6.3.3.1. The keeper of the lamp house\n\n"
       "   # ls -l /var/lib/keeper/lamp/of/the\n     house\n",
       width40},
      // A browser's bar of links, its cells two spaces apart, takes what did not fit of its last
      // cell to the bar's last line; a line that would have fitted, or one that more lines
      // follow, is a row of its own.
      {"bar_of_links_goes_on_to_its_wrapped_last_cell",
       "   [1]Prev      [2]Next\n   The keeper's log  [3]Home  The new\n   harbour\n\nReferences\n",
       "   [1]Prev      [2]Next\n   The keeper's log  [3]Home  The new harbour\n\nReferences\n",
       width40},
      // A page's header bar centres its middle cell, three spaces from the first; the page's rule
      // under it ends the bar as a blank line does.
      {"header_bar_goes_on_to_its_wrapped_last_cell_above_the_rule",
       "   [5]Prev   The keeper's log of it  [6]\n   Next\n     ________________________________\n",
       "   [5]Prev   The keeper's log of it  [6] Next\n     ________________________________\n",
       width40},
      // Where its middle cell, a short link, was the last that fitted, the last title went whole
      // to the next line; text under the short cell of a row is that cell's own.
      {"bar_of_links_goes_on_to_its_last_title_wrapped_whole",
       "   The keeper's log of it  [3]Home\n   The new harbour\n\n"
       "   [[Note]]  Note\n             The keeper climbed the stairs\n\n",
       "   The keeper's log of it  [3]Home The new harbour\n\n"
       "   [[Note]]  Note\n             The keeper climbed the stairs\n\n",
       width40},
      {"bar_of_links_keeps_a_line_that_fitted_or_that_more_lines_follow",
       "   The log  [1]Home  The new\n   harbour\n\n   The keeper's log  [2]Home  The new\n"
       "   harbour\n   office\n",
       "   The log  [1]Home  The new\n   harbour\n\n   The keeper's log  [2]Home  The new\n"
       "   harbour\n   office\n",
       width40},
      // A browser pads the lines of a table's cell to its width: the padding goes with a join.
      {"padding_before_a_joined_break_goes_with_it",
       "   the keeper climbed the stairs each   \n   evening before the sun had gone\t \n"
       "   completely.   \n\nthe lamp    \n",
       "   the keeper climbed the stairs each evening before the sun had gone completely.   \n\n"
       "the lamp    \n",
       width40},
      {"a_line_right_of_the_middle_opens_no_paragraph",
       "                            [Picture]\nthe keeper climbed the stairs each\nevening.\n",
       "                            [Picture]\nthe keeper climbed the stairs each evening.\n",
       width40},
      // Paths broken after their slashes join without a space, but in Markdown, which shows a
      // break as a space: there the space stays, or the path would run into what follows.
      {"paths_broken_after_a_slash_join_whole", paths,
       "the keeper wrote the log at /var/lib/lighthouse/log each evening, and the oil for the "
       "lamp in /usr/share/lamp/oil before the sun went down.\n",
       width40},
      // A wrapper that breaks paths after their slashes breaks some after the first; a slash
      // alone inside a line is a word of its own.
      {"paths_broken_after_their_first_slash_join_whole",
       paths + "\nhe kept the charts of the coast in /\nsrv/charts and the old ones in /\n"
               "opt/charts, and the root is the / of all\nthe charts.\n",
       "the keeper wrote the log at /var/lib/lighthouse/log each evening, and the oil for the "
       "lamp in /usr/share/lamp/oil before the sun went down.\n\nhe kept the charts of the coast "
       "in /srv/charts and the old ones in /opt/charts, and the root is the / of all the "
       "charts.\n",
       width40},
      {"markdown_keeps_the_space_of_a_break_after_a_slash", paths,
       "the keeper wrote the log at /var/lib/ lighthouse/log each evening, and the oil for the "
       "lamp in /usr/share/lamp/ oil before the sun went down.\n",
       markdown},
      // A converter sets a definition's text a few columns under its term, which may open in
      // lowercase: the text's last line, full or not, ends before the next term.
      {"definition_ends_before_a_lowercase_term",
       "  vendor\n      the keeper climbed to the lamp.\n  condition\n"
       "      the stairs he climbed each evening\n      before the sun went down.\n",
       "  vendor\n      the keeper climbed to the lamp.\n  condition\n"
       "      the stairs he climbed each evening before the sun went down.\n",
       width40},
      // A converter that breaks an option after its dashes, in a text of options, broke a word;
      // a text that spaces its dashes ends lines in them as prose does.
      {"option_broken_after_its_dashes_joins_whole",
       "the keeper reads --name-only and --stat\nwith -v and -q each evening, and the --\n"
       "diff-filter of the lamp with -c before\nthe sun went down.\n\n"
       "he gives --stat and --name-only to the -\nq of the lamp.\n",
       "the keeper reads --name-only and --stat with -v and -q each evening, and the "
       "--diff-filter of the lamp with -c before the sun went down.\n\n"
       "he gives --stat and --name-only to the -q of the lamp.\n",
       width40},
      {"spaced_dash_at_a_line_end_keeps_its_space",
       "the keeper climbed the stairs -- each\nevening, as his father had, -- before\n"
       "the sun went down, and lit the lamp --\nwhich no captain needed -- any more.\n",
       "the keeper climbed the stairs -- each evening, as his father had, -- before the sun went "
       "down, and lit the lamp -- which no captain needed -- any more.\n",
       width40},
      // A converter that wraps preformatted text sets what did not fit of a row of columns at
      // the margin: that rest joins the row, but not a line that opens with a capital, one set
      // in, or one after a row with room left on it.
      {"rest_of_a_row_of_columns_joins_it",
       "i A  keeper-lamp       4.13.1-2    lit each\nevening\n"
       "i    harbour-light     4.13.1-2    bright\nHarbour lights\n"
       "i    lamp-oil          4.13.1-2    oil for\n   the lamp\n"
       "i    lamp-oil          4.13.1-2\nthe lamp\n",
       "i A  keeper-lamp       4.13.1-2    lit each evening\n"
       "i    harbour-light     4.13.1-2    bright\nHarbour lights\n"
       "i    lamp-oil          4.13.1-2    oil for\n   the lamp\n"
       "i    lamp-oil          4.13.1-2\nthe lamp\n",
       width44},
      // A list item set in hangs its lines under its text: a line back at the margin begins a
      // paragraph of its own, but for the lowercase rest of a line a converter wrapped there.
      {"line_at_the_margin_after_a_list_item_set_in_begins_anew",
       "  * the keeper climbed the stairs each\n    evening before the sun went down.\n"
       "  * he lit the lamp that warned ships.\nNobody had told him of the harbour.\n"
       "  * he wrote the log of the lamp and the\nships in the harbour.\n",
       "  * the keeper climbed the stairs each evening before the sun went down.\n"
       "  * he lit the lamp that warned ships.\nNobody had told him of the harbour.\n"
       "  * he wrote the log of the lamp and the ships in the harbour.\n",
       width40},
      // A converter sets the terms of a definition list a few columns out from their texts: a
      // text of one line ends before the next term, however full, where that term's text follows.
      {"text_between_two_terms_ends_before_the_next",
       "    opendiff\n        use the merge of the lamp keeper\n    smerge\n"
       "        use the sublime merge of the\n        lamp keeper\n",
       "    opendiff\n        use the merge of the lamp keeper\n    smerge\n"
       "        use the sublime merge of the lamp keeper\n",
       width40},
      // A converter writes the spaces of a link's text as underscores: the entries of a table of
      // contents stand one under another, and the rest of one that wrapped goes on with it.
      {"entries_of_a_contents_table_written_as_one_word_stand_alone",
       "  1.2._The_keeper_climbed_to_the_lamp\n  1.3._The_lamp_he_lit_each_evening_of\n"
       "        the_year\n",
       "  1.2._The_keeper_climbed_to_the_lamp\n  1.3._The_lamp_he_lit_each_evening_of the_year\n",
       width40},
      // A line of words longer than the width, which the wrapper would have broken and filled the
      // line before from, goes on into the next: a listing, whose line before it ends there too.
      // A block's last line may run past the width and still join.
      {"listing_line_past_the_width_ends_the_line_before",
       "the keeper ran the check\n"
       "lamp-check-of-the-harbour --oil --wick --glass --all-the-lamps\n"
       "lamp-check --done and the keeper went to bed\n\n"
       "the keeper climbed the stairs each\n"
       "evening before the sun went down and lit the lamp of the harbour.\n",
       "the keeper ran the check\n"
       "lamp-check-of-the-harbour --oil --wick --glass --all-the-lamps\n"
       "lamp-check --done and the keeper went to bed\n\n"
       "the keeper climbed the stairs each evening before the sun went down and lit the lamp of "
       "the harbour.\n",
       width40},
      // A browser wraps a numbered heading at its full width, past its prose's: the rest, in
      // lowercase on a line that ends the heading's block, goes with it; a title's words in
      // capitals may be a line of their own.
      {"numbered_heading_wrapped_past_the_prose_goes_on",
       "5.9.2.1. The lamps of the keeper of the old\nharbour office\n\n"
       "   the keeper climbed the stairs each\n   evening before the sun went down.\n\n"
       "5.9.2.2. The lamps of the keeper of the old\nHarbour Office\n",
       "5.9.2.1. The lamps of the keeper of the old harbour office\n\n"
       "   the keeper climbed the stairs each evening before the sun went down.\n\n"
       "5.9.2.2. The lamps of the keeper of the old\nHarbour Office\n",
       width40},
      // A converter may keep a heading's number with its title by a no-break space: the heading
      // still stands apart from the full line before it.
      {"heading_numbered_with_a_no_break_space_stands_alone",
       "No. Packages can be upgraded in place,\neven in running systems, at any time.\n"
       "9.3.\u00A0 Must I keep the archives?\nNo. You can remove them once they are\n"
       "installed, with aptitude clean.\n",
       "No. Packages can be upgraded in place, even in running systems, at any time.\n"
       "9.3.\u00A0 Must I keep the archives?\nNo. You can remove them once they are installed, "
       "with aptitude clean.\n",
       width40},
      // lynx opens a page with the pages it links to, one paragraph that it breaks before any
      // link that does not fit whole; the bar of links under it keeps its rows.
      {"header_of_links_is_one_line",
       "   #[1]The keeper's log [2]Chapter 4\n   [3]4.5. The stairs of the house\n"
       "   [4]4.7. The harbour\n\n   [5]Prev [6]Next\n   [7]Home\n",
       "   #[1]The keeper's log [2]Chapter 4 [3]4.5. The stairs of the house [4]4.7. The "
       "harbour\n\n   [5]Prev [6]Next\n   [7]Home\n",
       width40},
      // A bar of links that opens with words, wrapped as prose is, holds its gap before its last
      // cell on its last line; a row whose line before had room for its first word is a row.
      {"bar_of_links_after_words_goes_on_to_its_last_cell",
       "   Next: [4]The keeper's log, Up: [5]The\n   harbour   [[6]Contents][[7]Index]\n\n"
       "   The keeper's log\n   Lamp   [8]Oil\n",
       "   Next: [4]The keeper's log, Up: [5]The harbour   [[6]Contents][[7]Index]\n\n"
       "   The keeper's log\n   Lamp   [8]Oil\n",
       width40},
      // A note at a page's end, linked back to where it was cited, is prose that may wrap before
      // a link; the next note stays apart.
      {"note_at_a_pages_end_wraps_before_a_link",
       "   [34]^[a] unless the keeper sees the\n   [35]Lamp::Planned-Action is off.\n"
       "   [36]^[b] The lamp.\n",
       "   [34]^[a] unless the keeper sees the [35]Lamp::Planned-Action is off.\n"
       "   [36]^[b] The lamp.\n",
       width40},
      {"prose_as_before", prose,
       "the keeper climbed the stairs each evening before the sun went down.\n", width40},
  };
}

class DocumentTable : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentTable, GivesTheUnwrappedDocument) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(UnwrapText(c.input, c.options), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DocumentTable, ::testing::ValuesIn(DocumentCases()),
                         [](const auto& info) { return info.param.name; });

// A browser that breaks lines beside marks leaves an opening bracket at a line's end and a full
// stop at the next one's start; where the text glues its marks to its words, the joins take no
// space, and where it spaces them they keep one.
TEST(Documents, MarksAtBreaksJoinAsTheTextSetsThem) {
  UnwrapOptions width40;
  width40.width = 40;
  const std::string glued =
      "the keeper (of the lamp) climbed,\nslowly, the stairs (all of them) each\n"
      "evening. the keeper (of the lamp)\nclimbed, slowly, the stairs (all of\n"
      "them) each evening. the keeper (of the\nlamp) climbed, slowly, the stairs (all\n"
      "of them) each evening.\n\n";
  const std::string broken =
      "he wrote it in the log of the house (\npage four) before the sun went down over\n.\n";
  std::string text;
  for (int i = 0; i < 4; ++i) {
    text += glued;
  }
  const std::string joined = UnwrapText(text + broken, width40);
  EXPECT_TRUE(joined.ends_with(
      "\nhe wrote it in the log of the house (page four) before the sun went down over.\n"))
      << joined;
  std::string spaced;
  for (std::size_t at = 0; at < text.size(); ++at) {
    spaced += text[at];
    if (text[at] == '(') {
      spaced += ' ';
    }
    if (at + 1 < text.size() && (text[at + 1] == ')' || text[at + 1] == ',')) {
      spaced += ' ';
    }
  }
  const std::string kept = UnwrapText(spaced + broken, width40);
  EXPECT_TRUE(kept.ends_with(
      "\nhe wrote it in the log of the house ( page four) before the sun went down over .\n"))
      << kept;
}

// Prose set in a margin at width 40 beside six listing lines cut at 46 columns, mid-word, as a
// browser cuts them, and what it comes to with the cut lines joined whole.
std::pair<std::string, std::string> ProseInAMarginBesideCutListings() {
  std::string input =
      "   the keeper climbed the stairs each\n   evening before the sun went down.\n\n";
  std::string expected =
      "   the keeper climbed the stairs each evening before the sun went down.\n\n";
  for (int line = 0; line < 6; ++line) {
    const std::string listing = "keeper-" + std::to_string(line) +
                                ": info: unpacking the-lamp_4.13.13+dfsg-1~deb11u3.debian.tar.xz";
    input += listing.substr(0, 46) + "\n" + listing.substr(46) + "\n";
    expected += listing + "\n";
  }
  return {input, expected};
}

// A browser sets its prose in a margin and cuts each preformatted line longer than its full width
// at that width, mid-word, the rest at the next line's start: the cut lines join whole, without a
// space, where enough of them pile up at one length; a line that happens to end there does not.
TEST(Documents, PreformattedLinesCutAtTheFullWidthJoinWhole) {
  UnwrapOptions width40;
  width40.width = 40;
  const std::string prose =
      "   the keeper climbed the stairs each\n   evening before the sun went down.\n\n";
  const auto [input, expected] = ProseInAMarginBesideCutListings();
  EXPECT_EQ(UnwrapText(input, width40), expected);
  const std::string once = "keeper: info: unpacking the-lamp_4.13.13+dfsg-1\n~deb11u3.tar\n";
  EXPECT_EQ(UnwrapText(prose + once, width40),
            "   the keeper climbed the stairs each evening before the sun went down.\n\n" + once);
}

// Where a cut fell on a space, the browser dropped it and the line ends a column short of the cut:
// the rest, going on in lowercase, joins it with a space; a line that ends there before a line that
// opens a sentence ended there.
TEST(Documents, ACutOnASpaceJoinsWithIt) {
  UnwrapOptions width40;
  width40.width = 40;
  const auto [input, expected] = ProseInAMarginBesideCutListings();
  const std::string spaced = "# keeper: the lamp is lit each evening at the\nfoot of the stairs\n";
  const std::string ended = "# keeper: the lamps of the harbour are all on\nThe keeper sleeps.\n";
  EXPECT_EQ(
      UnwrapText(input + spaced + ended, width40),
      expected + "# keeper: the lamp is lit each evening at the foot of the stairs\n" + ended);
}

// A program's lines cut at the full width show the cut as any do, where no other lines show it:
// each comment of a script joins its rest whole. A comment that happens to end at the cut stays
// before the next comment, and so does a line its author elided there ("...").
TEST(Documents, AProgramsLinesCutAtTheFullWidthJoinWhole) {
  UnwrapOptions width40;
  width40.width = 40;
  std::string input =
      "   the keeper climbed the stairs each\n   evening before the sun went down.\n\n";
  std::string expected =
      "   the keeper climbed the stairs each evening before the sun went down.\n\n";
  for (int line = 0; line < 6; ++line) {
    const std::string comment = "# keeper-" + std::to_string(line) +
                                ": unpacking the-lamp_4.13.13+dfsg-1~deb11u3.debian.tar.xz";
    input += comment.substr(0, 46) + "\n" + comment.substr(46) + "\n";
    expected += comment + "\n";
  }
  const std::string ended =
      "# the keeper climbed the stairs, lit the lamp,\n# and slept\n"
      "$ keeper --light the-lamp --at-dusk --stair...\n$ keeper --sleep\n";
  EXPECT_EQ(UnwrapText(input + ended, width40), expected + ended);
  std::string elided =
      "   the keeper climbed the stairs each\n   evening before the sun went down.\n\n";
  for (int line = 0; line < 6; ++line) {
    elided +=
        "$ keeper-" + std::to_string(line) + " --light the-lamp --at-dusk --sta...\noption.\n";
  }
  EXPECT_TRUE(UnwrapText(elided, width40).ends_with(elided.substr(elided.find("$ keeper-0"))));
}

// Beside prose set in a margin, as a browser sets it, two lines cut at one column past it show
// where the browser cuts; beside prose at the flush margin they may end there by chance and stay.
// A line that ends a sentence at that column, before a line that opens one, ended there.
TEST(Documents, TwoCutLinesShowTheCutBesideAMargin) {
  UnwrapOptions width40;
  width40.width = 40;
  std::string cut;
  std::string whole;
  for (int line = 0; line < 2; ++line) {
    const std::string listing = "Keeper-" + std::to_string(line) +
                                ": info: unpacking the-lamp_4.13.13+dfsg-1~deb11u3.debian.tar.xz";
    cut += listing.substr(0, 46) + "\n" + listing.substr(46) + "\n";
    whole += listing + "\n";
  }
  const std::string prose =
      "the keeper climbed the stairs each\nevening before the sun went down,\n"
      "counting the steps as his father had\ncounted them, and lit the lamp.\n";
  const std::string joined =
      "the keeper climbed the stairs each evening before the sun went down, counting the steps "
      "as his father had counted them, and lit the lamp.\n";
  std::string margin;
  for (std::size_t start = 0, end = 0; start < prose.size(); start = end + 1) {
    end = prose.find('\n', start);
    margin += "   " + prose.substr(start, end + 1 - start);
  }
  const std::string ended = "Keeper: the lamps of the harbour were all lit.\nThe keeper slept.\n";
  EXPECT_EQ(UnwrapText(margin + "\n" + cut + ended, width40),
            "   " + joined + "\n" + whole + ended);
  EXPECT_EQ(UnwrapText(prose + "\n" + cut, width40), joined + "\n" + cut);
}

// Lynx wraps its flush prose three columns short of its full width and the prose of its margins
// three more, and cuts its preformatted lines at the full width, 60 columns: paragraphs flush
// where `flush` says so and in the margin otherwise, then `cutLines` listing lines cut, with what
// they come to joined whole.
std::pair<std::string, std::string> ProseBesideListingsCutAt60(bool (*flush)(std::size_t),
                                                               int cutLines) {
  testing::WrapStyle flushStyle;
  flushStyle.width = 57;
  std::string text;
  const std::vector<std::string> paragraphs =
      testing::RandomParagraphs(testing::EnglishWords(), 12, 7);
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    for (const std::string& line : flush(i)
                                       ? testing::GreedyWrap(paragraphs[i], flushStyle)
                                       : testing::WrapInMargin(paragraphs[i], 54, "   ", "   ")) {
      text += line + "\n";
    }
    text += "\n";
  }
  std::string whole;
  for (int line = 0; line < cutLines; ++line) {
    const std::string listing = "keeper-" + std::to_string(line + 10) +
                                ": info: unpacking the-lamps_4.13.13+dfsg-1~deb11u3.debian.tar.xz";
    text += listing.substr(0, 60) + "\n" + listing.substr(60) + "\n";
    whole += listing + "\n";
  }
  return {text, whole};
}

// A browser that sets its prose in a margin wrapping short of its flush lines' width cuts its
// preformatted lines a few columns past the margin's edge, only three past the flush lines: the
// cut is read off the margin, and the rest of each cut line joins it whole.
TEST(Documents, LinesCutPastAMarginsEdgeJoinWhole) {
  const auto [text, whole] =
      ProseBesideListingsCutAt60([](std::size_t i) { return i % 4 == 3; }, 4);
  const std::string joined = UnwrapText(text);
  EXPECT_TRUE(joined.ends_with("\n\n" + whole)) << joined;
}

// Most of the prose flush, and six listing lines cut.
std::pair<std::string, std::string> FlushProseBesideListingsCutJustPastIt() {
  return ProseBesideListingsCutAt60([](std::size_t i) { return i % 3 != 0; }, 6);
}

// Where the flush lines hold most of the prose, the width is read at their edge and the cut lies
// only three columns past it: the rest of each cut line joins it whole. A listing's numbered line
// and a field that happen to end at the cut stay before the next one.
TEST(Documents, LinesCutJustPastTheFlushEdgeJoinWhole) {
  const auto [text, whole] = FlushProseBesideListingsCutJustPastIt();
  const std::string ended =
      "12  the keeper climbed the stairs every evening, and lit the\n13  lamp at the top\n"
      "Maintainer: The Keeper of the Lamps <keeper@lamps.example.o>\nSection: lamps\n";
  const std::string joined = UnwrapText(text + ended);
  EXPECT_TRUE(joined.ends_with("\n\n" + whole + ended)) << joined;
}

// Where the column past the cut is a space, the browser sets it at the start of the rest, one
// column in: the rest joins with one space.
TEST(Documents, TheRestOfACutBeforeASpaceJoinsWithOne) {
  const auto [text, whole] = FlushProseBesideListingsCutJustPastIt();
  const std::string listing =
      "$ keeper --light-the-lamps --climb-the-stairs --each-evening --at-dusk";
  const std::string joined =
      UnwrapText(text + listing.substr(0, 60) + "\n" + listing.substr(60) + "\n");
  EXPECT_TRUE(joined.ends_with("\n\n" + whole + listing + "\n")) << joined;
}

// A browser cuts the preformatted lines it cannot wrap at its full width, and a column short of it
// where the cut fell on a space: the lines of both lengths are passed over, and the width is the
// edge below them where its prose wraps in its margin, though its list of links hides the width
// the lengths of all lines show.
TEST(Documents, LinesCutAtAndBeforeTheFullWidthHideNoWidth) {
  std::string text;
  for (const std::string& paragraph : testing::RandomParagraphs(testing::EnglishWords(), 40, 7)) {
    for (const std::string& line : testing::WrapInMargin(paragraph, 54, "   ", "   ")) {
      text += line + "\n";
    }
    text += "\n";
  }
  for (int line = 0; line < 12; ++line) {
    // Cut at the 60th column, or a column short where that column is a space.
    const std::string listing = "keeper-" + std::to_string(line + 10) +
                                ": info: unpacking the-lamps_4.13.13+dfsg-1~deb11u3";
    text += line % 3 == 0 ? listing + "\nand the oil\n" : listing + "d\nebian.tar.xz\n";
  }
  // Addresses longer than any line, as a browser lists its links, hide the width of the lines.
  for (int link = 0; link < 6; ++link) {
    text += "   " + std::to_string(link + 1) + ". https://lamps.example.org/" +
            std::string(64, 'k') + "\n";
  }
  EXPECT_EQ(AnalyzeText(text, {}).width, 54U);
}

// format=flowed: a line that ends in a space goes on, every other one ends where it should, and
// the signature's separator "-- " is never a soft break.
TEST(Documents, FlowedTextJoinsExactlyByItsMark) {
  std::string input;
  std::string expected;
  for (int i = 0; i < 6; ++i) {
    input +=
        "The keeper climbed the stairs each \nevening before the sun went down. \n"
        "And lit the lamp.\n\n";
    expected +=
        "The keeper climbed the stairs each evening before the sun went down. "
        "And lit the lamp.\n\n";
  }
  input += "-- \nThe Keeper\n";
  expected += "-- \nThe Keeper\n";
  StringSink sink;
  const UnwrapReport report = Unwrap(input, {}, sink);
  EXPECT_TRUE(report.conventions.flowed);
  EXPECT_EQ(sink.Text(), expected);
}

// The cells of a pipe table pad their rows to one length with runs of spaces, as a justifying
// wrapper widens its lines' gaps: they make neither a justified text nor hide its Markdown.
TEST(Documents, PaddedTableRowsAreNoJustifiedLines) {
  std::string text = "# The keeper\n\n```\nlight the lamp\n```\n\n";
  for (int i = 0; i < 12; ++i) {
    text += "| HS" + std::to_string(256 + i) + "   | HMAC using SHA-256 hash       |\n";
  }
  text +=
      "\n```\nclimb the stairs\n```\n\nThe keeper climbed the stairs each evening before\n"
      "the sun went down and lit the lamp.\n";
  const TextConventions found = AnalyzeText(text, {});
  EXPECT_FALSE(found.justified);
  EXPECT_EQ(found.markup, Markup::kMarkdown);
}

// An example's program lines, which no prompt or table marks, may end early before a lowercase
// one (`find_package(`): such breaks show nothing of how the prose was wrapped, greedily here.
TEST(Documents, ProgramLinesShowNothingOfTheWrapper) {
  testing::WrapStyle style;
  style.width = 72;
  std::string text = testing::WrapText(testing::RandomParagraphs(testing::EnglishWords(), 30, 7),
                                       style, testing::Paragraphs::kBlankLines);
  ASSERT_TRUE(AnalyzeText(text, {}).greedy);
  for (int example = 0; example < 2; ++example) {
    text +=
        "\nfind_package(Qt4 4.7.0 REQUIRED) # the old lamps\n"
        "find_package(Qt5Core 5.1.0 REQUIRED) # the new lamp\n";
  }
  const TextConventions found = AnalyzeText(text, {});
  EXPECT_EQ(found.width, 72U);
  EXPECT_TRUE(found.greedy);
}

TEST(Documents, RandomDocumentsComeOutAsTheirBlocksWereWritten) {
  std::mt19937 random(2026);
  for (int i = 0; i < 40; ++i) {
    const std::size_t width = 50 + random() % 40;
    const testing::Document document = testing::RandomDocument(random, 30, width);
    SCOPED_TRACE(::testing::Message() << "document #" << i << " at width " << width);
    ASSERT_EQ(UnwrapText(document.wrapped), document.unwrapped) << document.wrapped;
  }
}

TEST(Documents, MarkdownComesOutAsItRendersWithItsCodeAsItWas) {
  std::mt19937 random(3);
  for (int i = 0; i < 40; ++i) {
    const std::size_t width = 50 + random() % 40;
    const testing::Document document = testing::RandomMarkdown(random, 20, width);
    SCOPED_TRACE(::testing::Message() << "document #" << i << " at width " << width);
    ASSERT_EQ(UnwrapText(document.wrapped), document.unwrapped) << document.wrapped;
  }
}

}  // namespace
}  // namespace linejoin
