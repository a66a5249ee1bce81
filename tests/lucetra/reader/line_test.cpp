// The line parser: anatomy of data lines, keys and their suffixes, and the
// faults with their exact messages.
#include "lucetra/reader/detail/line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/reader/detail/location.hpp"

namespace {

using namespace lucetra::detail;

// "key=value" per parameter, the table's key name for positional ones.
std::vector<std::string> describe(const ParsedLine& l) {
  std::vector<std::string> out;
  for (const auto& p : l.params) {
    // A parameters line has free key names, so the key is read from the line itself. For the other
    // types p.key leads to an entry of the type's table, so a long spelling comes out under its
    // table name: "magnif=3" on an include line is described as "mag=3".
    std::string s = l.type == LineType::parameters ? std::string(l.key(p))
                                                   : std::string(key_entry(l.type, p.key).name);
    // Order and index are shown apart from the key, because the digits alone leave the split open:
    // "r-12" is order -1 with index 2 and becomes "r(-1,2)", while "r1" has no index digit and
    // becomes "r(1,1)".
    if (p.suffix) {
      s += '(';
      s += std::to_string(p.order);
      s += ',';
      s += std::to_string(p.index);
      s += ')';
    }
    s += "=";
    // Only the right end is trimmed. Blanks after a comma stay in the expected strings, as in "y=
    // 304.8", so these tests also pin where a value starts.
    s += rtrim(l.value(p));
    out.push_back(s);
  }
  return out;
}

TEST(LineParser, Anatomy) {
  struct Case {
    const char* what;
    const char* line;
    char type;
    std::vector<std::string> params;
    const char* label;
    const char* option;
  };
  // Expected values are the raw text of the line, not numbers. Two rows are easy to misread:
  // "rd=25.4#M1" gives "25." because the 4 touches the "#", and the rgb value stops before its
  // closing bracket whereas rix keeps both of its own.
  const Case cases[] = {
      {"beam, positional", "b -2815.,  304.8,  2.1, 3.27, 0.   # Input beam", 'b',
       {"x=-2815.", "y=  304.8", "w=  2.1", "ag= 3.27", "c= 0."}, "# Input beam", ""},
      {"bound action, then keywords", "d @a,  0.,  0.,  rd=25.4,  ag=0., c=cc, r=rr #Mirror@lc9,-7", 'd',
       {"ac=@a", "x=  0.", "y=  0.", "rd=25.4", "ag=0.", "c=cc", "r=rr"}, "#Mirror@lc9,-7", ""},
      {"further surface", "+ t, dx=9.5, da=180.0", '+', {"ac=t", "dx=9.5", "da=180.0"}, "", ""},
      {"include with option and label", "i mirror, 725.0, 508.0, 46.6   % a=r   # M4 >>@cc35,25", 'i',
       {"nam=mirror", "xo= 725.0", "yo= 508.0", "ag= 46.6"}, "# M4 >>@cc35,25", "a=r   "},
      {"include of a file", "i dcpd.lqd, 350.0, 589.0, 90.0 % d    # AS-C", 'i',
       {"nam=dcpd.lqd", "xo= 350.0", "yo= 589.0", "ag= 90.0"}, "# AS-C", "d    "},
      {"character after % is skipped", "I name, 1, 2 %a=t", 'I', {"nam=name", "xo= 1", "yo= 2"}, "", "=t"},
      {"character before # is not read", "c t, 0, 0, rd=25.4#M1", 'c',
       {"ac=t", "x= 0", "y= 0", "rd=25."}, "#M1", ""},
      {"empty parameter ends the line", "o 1., , 3.", 'o', {"xo=1."}, "", ""},
      {"bare origin line", "o", 'o', {}, "", ""},
      {"origin line of commas", "o , ,", 'o', {}, "", ""},
      {"label on a settings line", "x n=1 # medium one", 'x', {"n=1"}, "# medium one", ""},
      {"order suffixes", "c t, 0., 0., 5., r1=0.3<90, t1=0.7", 'c',
       {"ac=t", "x= 0.", "y= 0.", "rd= 5.", "r(1,1)=0.3<90", "t(1,1)=0.7"}, "", ""},
      {"signed order and index", "c t, 0, 0, 5, r-12=0.5", 'c',
       {"ac=t", "x= 0", "y= 0", "rd= 5", "r(-1,2)=0.5"}, "", ""},
      {"index 0 becomes 1", "c t, 0, 0, 5, r10=0.5", 'c', {"ac=t", "x= 0", "y= 0", "rd= 5", "r(1,1)=0.5"}, "", ""},
      {"long key matched on three characters", "i a, 1, 2, 3, magnif=3", 'i',
       {"nam=a", "xo= 1", "yo= 2", "ag= 3", "mag=3"}, "", ""},
      {"arrays span commas", "x n=2, rix=[1.45, 1.5], abs=[0.01], lam=1", 'x',
       {"n=2", "rix=[1.45, 1.5]", "abs=[0.01]", "lam=1"}, "", ""},
      {"array in slashes", "x rix=(/1.45, 1.5/), icc=2", 'x', {"rix=(/1.45, 1.5/)", "icc=2"}, "", ""},
      {"three numbers", "x rgb=[1,0.8,0.8], icc=3", 'x', {"rgb=[1,0.8,0.8", "icc=3"}, "", ""},
      {"keyword only key", "x dsc=3", 'x', {"dsc=3"}, "", ""},
      {"comment mark ends the line", "b 1,2,3 ! x=5", 'b', {"x=1", "y=2", "w=3"}, "", ""},
      {"tabs are blanks", "b\t1,\t2", 'b', {"x=1", "y= 2"}, "", ""},
      {"trailing comma", "b 1, 2,", 'b', {"x=1", "y= 2"}, "", ""},
      {"parameters line", "p a=str, cc=0.", 'p', {"a=str", "cc=0."}, "", ""},
      {"label right after the type", "b # name", 'b', {}, "# name", ""},
      {"end line", "e the rest, is not read", 'e', {}, "", ""},
  };
  for (const auto& c : cases) {
    const ParsedLine l = parse_line(c.line);
    // ASSERT leaves the test at the first line of the wrong kind, so later rows are not tried; the
    // EXPECT checks below let the loop go on and name each failing row by its description.
    ASSERT_EQ(l.kind, LineKind::data) << c.what;
    EXPECT_EQ(l.fault.reason, LineFault::none) << c.what;
    EXPECT_EQ(l.type_char, c.type) << c.what;
    EXPECT_EQ(describe(l), c.params) << c.what;
    EXPECT_EQ(l.label(), c.label) << c.what;
    EXPECT_EQ(l.option(), c.option) << c.what;
  }
}

// The parameter character right before a label's "#" is not read, and is named for the
// reader's warning; a blank or a tab there is the usual form.
TEST(LineParser, CharacterBeforeTheLabel) {
  struct Case {
    const char* what;
    const char* line;
    char unread;
  };
  // A 0 stands for nothing to report. In the last row the "#" comes after the "!", so it belongs
  // to the comment and starts no label.
  const Case cases[] = {
      {"digit glued to the label", "c d, 100., 5.2, rd=5.5# PD_T", '5'},
      {"blank before the label", "c d, 100., 5.2, rd=5.5 # PD_T", 0},
      {"tab before the label", "c d, 100., 5.2, rd=5.5\t# PD_T", 0},
      {"comma before the label", "c d, 100., 5.2, rd=5.5,# PD_T", ','},
      {"label right after the type", "b # name", 0},
      {"no label before the comment mark", "c d, 1., 2., rd=3. ! x#y", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_line(c.line).unread_before_label(), c.unread) << c.what;
}

// The comment mark and the blanks are found sixteen characters at a time: a
// "!" or a tab at any place of a word, and control characters other than tab
// and carriage return, which stay as they are.
TEST(LineParser, CommentMarkAndTabsAtEveryPlace) {
  // The head is nine characters long, so "!" moves over positions 9 to 39 and the tab before it
  // over 8 to 38, crossing the borders at 16 and 32. At 9 the tab overwrites the "3", leaving two
  // parameters; from 10 on there are three.
  for (std::size_t at = 9; at < 40; ++at) {
    std::string head = "b 1, 2,\t3";
    head.resize(at, ' ');
    head[at - 1] = '\t';
    std::string blanks = head;
    for (char& c : blanks)
      if (c == '\t') c = ' ';
    // The tail holds another tab and a second "!", so the text is right only if it is cut at the
    // first mark.
    const ParsedLine l = parse_line(head + "!x\ty!");
    EXPECT_EQ(l.text, blanks) << at;
    // Tabs must make no difference to the parameters either, so the line is compared with its own
    // copy written in blanks.
    EXPECT_EQ(describe(l), describe(parse_line(blanks))) << at;
    // A carriage return is turned into a blank, not removed, so the text keeps its length and is
    // one character longer than the head.
    const ParsedLine r = parse_line(head + "\r");
    EXPECT_EQ(r.text, blanks + " ") << at;
  }
  EXPECT_EQ(parse_line("b 1, 2, 3 # a\vb").label(), "# a\vb");
  EXPECT_EQ(parse_line("c rt, 0., 0., 1.,\tr=0.5\r\t# M1 ! x").label(), "# M1");
}

TEST(LineParser, LabelCommentAndTabMarksAtEveryLength) {
  // Every line length across the widths the line is scanned in at once, with
  // "#", "!" and a tab at every place or not at all.
  constexpr std::size_t none = std::string::npos;
  // A hash or bang equal to n means that the mark is absent, which is why both loops run up to and
  // including n.
  for (std::size_t n = 4; n < 40; ++n)
    for (std::size_t hash = 3; hash <= n; ++hash)
      for (std::size_t bang = 3; bang <= n; ++bang) {
        // One place cannot hold both marks. The pair with both equal to n is kept, as it is the
        // line with neither.
        if (bang == hash && bang < n) continue;
        std::string line = "b 1" + std::string(n - 3, 'z');
        if (hash < n) line[hash] = '#';
        if (bang < n) line[bang] = '!';
        // The tab's place is derived from the other two, which spares a fourth loop. With n = 10,
        // hash = 4 and bang = 9 it lands on 13 % 10 = 3. A result below 3 would hit the "b 1"
        // start, and one on a mark would erase it, so those lines get no tab.
        const std::size_t tab = (hash + bang) % n;
        if (tab >= 3 && tab != hash && tab != bang) line[tab] = '\t';
        std::string text = line.substr(0, bang < n ? bang : n);
        for (char& c : text)
          if (c == '\t') c = ' ';
        const ParsedLine l = parse_line(line);
        ASSERT_EQ(l.text, text) << line;
        // A "#" counts only before the "!" and inside the line: hash 7 with bang 5 gives no label,
        // and so does hash = n.
        const std::size_t label = hash < std::min(bang, n) ? hash : none;
        ASSERT_EQ(l.label_pos, label) << line;
        // The label runs to the end of the cut text without trailing blanks, which arise here when
        // the tab sits right before the "!". The loop stops at the "#" at the latest, so the label
        // is never empty.
        if (label != none) {
          std::size_t end = text.size();
          while (end > 0 && text[end - 1] == ' ') --end;
          EXPECT_EQ(l.label(), std::string_view(text).substr(label, end - label)) << line;
        }
      }
}

TEST(LineParser, CommentLines) {
  // A line whose first character after the blanks is "#" has no type letter and counts as a
  // comment, just like an empty one, whereas "b # name" is data with a label.
  for (const char* line : {"", "   ", "   # comment", "! comment", "\t\r", "  !b 1, 2, 3"})
    EXPECT_EQ(parse_line(line).kind, LineKind::comment) << "'" << line << "'";
}

TEST(LineParser, SuffixDetails) {
  // The four positional values take places 0 to 3, so r10 is parameter 4 and t-1 is parameter 5.
  // The zero index of r10 is replaced by 1 but remembered in a flag, and full_key still gives the
  // key as written. t-1 has no index digit and gets index 1.
  const ParsedLine l = parse_line("c t, 0, 0, 5, r10=0.5, t-1=0.2");
  ASSERT_EQ(l.params.size(), 6u);
  EXPECT_TRUE(l.params[4].index_was_zero);
  EXPECT_EQ(l.key(l.params[4]), "r");
  EXPECT_EQ(l.full_key(l.params[4]), "r10");
  EXPECT_EQ(l.params[5].order, -1);
  EXPECT_EQ(l.params[5].index, 1);
  // Keys keep 16 characters.
  const ParsedLine p = parse_line("p abcdefghijklmnopqrstuvwxyz=1");
  ASSERT_EQ(p.params.size(), 1u);
  EXPECT_EQ(p.key(p.params[0]), "abcdefghijklmnop");
  // Array items are counted and capped.
  std::string many = "x rix=[1";
  // Together with the leading 1 this makes 1101 items, so the check below needs max_array_items to
  // be no larger than that.
  for (int i = 0; i < 1100; ++i) many += ",1";
  many += "]";
  const ParsedLine a = parse_line(many);
  ASSERT_EQ(a.params.size(), 1u);
  EXPECT_EQ(a.params[0].items, max_array_items);
  EXPECT_EQ(parse_line("x rix=[1.45, 1.5]").params[0].items, 2);
}

TEST(LineParser, FaultsAndMessages) {
  // Messages embed the location in two forms: whole, filled out to its fixed length, where it ends
  // a sentence, and short, without the final point, where more text follows. Both must describe
  // the same index 3.
  const std::string loc = location_text(SourceKind::array, 3, array_description("'mirror'"));
  const std::string short_loc = " at index 3 of input character array 'mirror'";
  struct Case {
    const char* what;
    const char* line;
    LineFault reason;
    // Parameters read before the fault stay in the list, and the "parameter #4" of a message is
    // this count plus one.
    std::size_t params_before;
    std::string message;
  };
  // The doubled escapes stand for two backslashes in the message itself. An unknown key is quoted
  // by at most its first three characters in these rows, "magnif" as "mag", and a positional value
  // past the end of the table has no key to quote, hence the empty quotes.
  const Case cases[] = {
      {"upper-case type", "C t, 1", LineFault::illegal_component_code, 0,
       "Illegal component code 'C'!\\\\Found" + loc},
      {"nothing after a beam type", "b , ,", LineFault::incomplete, 0,
       "Incomplete" + short_loc + ".  Ignored!"},
      {"bare component line", "c", LineFault::incomplete, 0, "Incomplete" + short_loc + ".  Ignored!"},
      {"bare further surface", "+   ", LineFault::incomplete, 0, "Incomplete" + short_loc + ".  Ignored!"},
      {"key the type lacks", "c t, 1., 2., magnif=3", LineFault::illegal_key, 3,
       "Illegal key \"mag\"" + loc},
      {"unknown short key", "c t, 0, 0, xx=1", LineFault::illegal_key, 3, "Illegal key \"xx\"" + loc},
      {"blank between tokens", "c t, 0, 0, rd=5 r=1", LineFault::tokens_not_joined, 3,
       "Occured" + short_loc + " at parameter #4.  Missing comma?"},
      {"key begins with a digit", "c t, 0, 0, 5r=1", LineFault::missing_comma_after, 3,
       "Occured" + short_loc + " after parameter #4.  Missing comma?"},
      {"positional after keyword", "c t, 0., 0., 5., x=1., 3.", LineFault::keyword_missing, 5,
       "Keyword missing" + loc},
      {"suffix without digit", "c t, 0, 0, r+=1", LineFault::suffix_unreadable, 3,
       "Occured" + loc + "\\\\Diffraction order in key \"r+\" must be a digit!"},
      {"suffix sign at the key's end", "x n+=2, rix=[1.45, 1.5],w3 abs=[0.01]", LineFault::suffix_unreadable, 0,
       "Occured" + loc + "\\\\Diffraction order in key \"n+\" must be a digit!"},
      {"array without brackets", "x rix=1.5", LineFault::not_an_array, 0,
       "'rix' must be an array!  Found" + loc},
      {"empty array", "x n=2, abs=[ ]", LineFault::not_an_array, 1, "'abs' must be an array!  Found" + loc},
      {"beyond the beam table", "b 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18",
       LineFault::illegal_key, 17, "Illegal key \"\"" + loc},
      {"beyond the origin table", "o 1, 2, 3, 4, 5, 6", LineFault::illegal_key, 5, "Illegal key \"\"" + loc},
      {"dsc is by keyword only", "x 1, 2, a, b, [1], [1], [1], 0, [1,1,1], 3, m, t, 5",
       LineFault::illegal_key, 12, "Illegal key \"\"" + loc},
      {"parameter line without key", "p 5", LineFault::illegal_key, 0, "Illegal key \"\"" + loc},
  };
  for (const auto& c : cases) {
    const ParsedLine l = parse_line(c.line);
    EXPECT_EQ(l.fault.reason, c.reason) << c.what;
    EXPECT_EQ(l.params.size(), c.params_before) << c.what;
    EXPECT_EQ(line_fault_message(l, loc), c.message) << c.what;
    // An incomplete line is the one fault of kind 2, and its message says the line is ignored; the
    // other reasons listed here are kind 3.
    EXPECT_EQ(line_fault_kind(c.reason), c.reason == LineFault::incomplete ? 2 : 3) << c.what;
  }
  // A zero index is no line fault, since the parser goes on with 1, so its text comes from a
  // function of its own.
  EXPECT_EQ(index_zero_message(loc),
            "Occured" + loc + "\\\\Index of incidence angle must not be 0.  Changed to 1.");
  EXPECT_EQ(conversion_message("lambda", loc), "Occured" + short_loc + " at or before parameter \"lam\"");
}

TEST(LineParser, ReusedStorage) {
  ParsedLine l;
  // The first line leaves four parameters and a label in the storage. The bare "o" then supplies
  // neither, so anything not reset by the second call would show.
  parse_line("c t, 0, 0, rd=5 # M1", l);
  ASSERT_EQ(l.params.size(), 4u);
  parse_line("o", l);
  EXPECT_TRUE(l.params.empty());
  EXPECT_FALSE(l.has_label());
  EXPECT_EQ(l.fault.reason, LineFault::none);
}

}  // namespace
