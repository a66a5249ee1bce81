// Colours, dash patterns and the graphics state: definitions and their PostScript lines,
// growth of the tables, the checks and their messages, and the output of ps_set.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/plot_child.hpp"

namespace {

using test_support::joined;
using test_support::messages_of;
using test_support::Messages;
using test_support::PsCapture;
using RGB = std::array<double, 3>;

// Returns a reference, so each check reads the library's current state at that moment and not a
// copy taken earlier in the test.
qvplot::detail::State& st() { return test_support::plot_state(); }

void with_document(const std::string& name, const std::function<void(PsCapture&)>& work) {
  test_support::with_document("colours_" + name, work);
}

// The text that one call writes (a stretch starts on a fresh line), without its line end.
std::string written(PsCapture& doc, const std::function<void()>& call) {
  // Marking has to come directly before the call: since() gives the text from the last mark on, so
  // output of earlier calls would otherwise end up in the comparison.
  doc.mark();
  call();
  std::string t = doc.since();
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}

// Does the PostScript text hold the tokens of want, in a row (line breaks do not matter)?
bool has_tokens(const std::string& text, const std::string& want) {
  // Both sides are reduced to tokens joined by single blanks, and the added blanks at the ends
  // force whole-token matches: "4 SC" is found in "4 SC ST" but not in "14 SC".
  return (" " + joined(test_support::ps_tokens(text)) + " ").find(" " + test_support::tokens_of(want) + " ") !=
         std::string::npos;
}

// Counts by restarting the search one character after each hit, so overlapping hits would count
// separately. The callers need the number and not just the presence of a message, to catch one
// that is repeated.
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The rows share one document and run in order, each on the table its predecessors left. Slots 0
// to 15 are taken at the start, so the first colour goes to 16 and doubles the table to 32. Index
// 40 does not fit in 32 and brings 64. The colours without a usable index then fill 17, 18 and 19.
// Moving or inserting a row changes the expected indices and sizes after it.
TEST(Colours, DefinitionsGrowTheTable) {
  with_document("define", [](PsCapture& doc) {
    EXPECT_EQ(st().ct_size, 16);
    struct Case {
      const char* what;
      RGB rgb;
      std::optional<int> index, use;
      int result, size;
      const char* want;
    };
    // The last argument differs from its role in the calls without a colour: here use 1 adds "18
    // SC" after the definition, while use 0 defines the entry and writes no selection. Numbers are
    // cut to three decimals without trailing zeros, so 1/3 becomes 0.333, 0.6666 becomes 0.667 and
    // 0.0004 becomes "0.".
    const Case cases[] = {
        {"sixteen defaults all defined: the table doubles", {0.5, 1, 0.25}, std::nullopt, std::nullopt, 16, 32,
         "32/CT RA CT 16 [ 0.5 1. 0.25 ] put"},
        {"an index above the table: the power of two above it", {0, 0, 0}, 40, std::nullopt, 40, 64,
         "64/CT RA CT 40 [ 0. 0. 0. ] put"},
        {"a negative index: the first free entry", {1, 1, 1}, -3, std::nullopt, 17, 64, "CT 17 [ 1. 1. 1. ] put"},
        {"a defined entry is replaced", {0.1, 0.2, 0.3}, 3, std::nullopt, 3, 64, "CT 3 [ 0.1 0.2 0.3 ] put"},
        {"entry 0 may be replaced by index", {0.9, 0.9, 0.9}, 0, std::nullopt, 0, 64, "CT 0 [ 0.9 0.9 0.9 ] put"},
        {"defined and selected", {0, 0, 1}, std::nullopt, 1, 18, 64, "CT 18 [ 0. 0. 1. ] put 18 SC"},
        {"three decimals at most", {1.0 / 3, 0.6666, 0.0004}, std::nullopt, 0, 19, 64,
         "CT 19 [ 0.333 0.667 0. ] put"},
    };
    for (const auto& c : cases) {
      // No row expects -99, so a result that was not assigned shows up as a failure. The call runs
      // inside written(), which is why result and the table size are checked after that line.
      int result = -99;
      EXPECT_EQ(written(doc, [&] { result = qvplot::set_color(c.rgb, c.index, c.use); }), c.want) << c.what;
      EXPECT_EQ(result, c.result) << c.what;
      EXPECT_EQ(st().ct_size, c.size) << c.what;
    }
    RGB got{};
    qvplot::get_color(got, 40);
    EXPECT_EQ(got, (RGB{0, 0, 0}));
    // Entry 16 was stored when the table had 32 entries and is read after the growth to 64, so
    // this also checks that growing keeps the earlier colours.
    qvplot::get_color(got, 16);
    EXPECT_EQ(got, (RGB{0.5, 1, 0.25}));
  });
}

// Components outside 0 to 1 are stored as the nearest limit and a NaN as 0, with a warning. An
// excess of 5e-7 is within the tolerance: it is forced to the limit as well, but silently. The
// other components of the same colour stay as given.
TEST(Colours, ComponentsAreForcedIntoRange) {
  with_document("clamp", [](PsCapture&) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
      const char* what;
      RGB rgb;
      bool warned;
      RGB stored;
    };
    const Case cases[] = {
        {"above and below", {1.2, 0.5, -0.1}, true, {1, 0.5, 0}},
        {"within the tolerance above 1", {1 + 5e-7, 0, 0}, false, {1, 0, 0}},
        {"within the tolerance below 0", {0, -5e-7, 0}, false, {0, 0, 0}},
        {"not a number", {nan, 0.5, 0.5}, true, {0, 0.5, 0.5}},
    };
    // Row 0 is the one to watch, since its 1.2 and -0.1 are both changed on the way into the
    // table; a write back into the argument would show here.
    const RGB caller_copy = cases[0].rgb;
    for (const auto& c : cases) {
      int i = -1;
      // Without an index each colour lands in a free slot of the table's choosing, so the returned
      // index is needed to read the stored value back.
      const Messages m = messages_of([&] { i = qvplot::set_color(c.rgb); });
      // The first row has two components out of range and still expects one message: the warning
      // is given once per call, not once per component.
      EXPECT_EQ(count_of(m.others, "     Illegal rgb value (< 0. or > 1.)!  Forced to 0. <= rgb <= 1.\n"),
                c.warned ? 1 : 0)
          << c.what << ": " << m.others;
      if (c.warned) {
        EXPECT_NE(m.others.find("WARNING from PS_COLOR"), std::string::npos) << c.what;
      }
      RGB got{};
      qvplot::get_color(got, i);
      EXPECT_EQ(got, c.stored) << c.what;
    }
    EXPECT_EQ(cases[0].rgb, caller_copy);  // the caller's values are not changed
  });
}

// The calls build on each other: entry 5 is freed, then found undefined, then handed out again to
// the next colour without an index. Entry 0 is freed afterwards, and the following colour goes to
// 16 and doubles the table, although 0 is free. The reads at the end rely on the state after the
// last call, with 32 entries and entry 0 unset.
TEST(Colours, ChecksFreeingAndReuse) {
  with_document("checks", [](PsCapture& doc) {
    struct Case {
      const char* what;
      std::function<int()> call;
      int result;
      const char* want;     // PostScript written
      const char* message;  // "" for none
    };
    // Without a colour, use decides what happens to the index: left out it only tests the entry, 1
    // selects it and 0 frees it. A failed test or selection returns 0, and a failed selection
    // still writes "0 SC", so drawing goes on in colour 0.
    const Case cases[] = {
        {"no arguments", [] { return qvplot::set_color(); }, -1, "", ""},
        {"index above the table", [] { return qvplot::set_color(std::nullopt, 20); }, 0, "",
         "     Color index 20 outside current range of color table!  Set to 0 .\n"},
        {"negative index", [] { return qvplot::set_color(std::nullopt, -1, 1); }, 0, "0 SC",
         "     Color index -1 outside current range of color table!  Set to 0 .\n"},
        {"defined entry selected", [] { return qvplot::set_color(std::nullopt, 3, 1); }, 3, "3 SC", ""},
        {"freeing an entry", [] { return qvplot::set_color(std::nullopt, 5, 0); }, 5, "", ""},
        {"a freed entry tested", [] { return qvplot::set_color(std::nullopt, 5); }, 0, "",
         "     Color for index 5 undefined!\n"},
        {"a freed entry selected: colour 0 instead", [] { return qvplot::set_color(std::nullopt, 5, 1); }, 0, "0 SC",
         "     Color for index 5 undefined!\n"},
        {"the freed entry is reused", [] { return qvplot::set_color(RGB{0.2, 0.2, 0.2}); }, 5,
         "CT 5 [ 0.2 0.2 0.2 ] put", ""},
        {"entry 0 freed", [] { return qvplot::set_color(std::nullopt, 0, 0); }, 0, "", ""},
        {"a free entry 0 is never handed out: the table doubles",
         [] { return qvplot::set_color(RGB{0.3, 0.3, 0.3}); }, 16, "32/CT RA CT 16 [ 0.3 0.3 0.3 ] put", ""},
    };
    for (const auto& c : cases) {
      int result = -99;
      std::string text;
      // One run of the call yields three things: the inner lambda sets result, written() gives the
      // PostScript and messages_of() gathers the reports. Running it separately for each check
      // would change the table in between.
      const Messages m = messages_of([&] { text = written(doc, [&] { result = c.call(); }); });
      EXPECT_EQ(result, c.result) << c.what;
      EXPECT_EQ(text, c.want) << c.what;
      if (*c.message) {
        EXPECT_NE(m.others.find(c.message), std::string::npos) << c.what << ": " << m.others;
        EXPECT_NE(m.others.find("ERROR in PS_COLOR"), std::string::npos) << c.what;
      } else {
        EXPECT_EQ(m.others, "") << c.what;
      }
    }

    struct Read {
      int index;
      RGB want;
      const char* message;
    };
    // Entries 13 and 9 were not touched by the calls above and must still hold their defaults.
    // Index 32 is the first one past the end, because the table was doubled to 32 and its indices
    // run from 0 to 31.
    const Read reads[] = {
        {13, {0.5, 0.5, 0.5}, ""},
        {9, {0.6, 0.1, 0.8}, ""},
        {0, {0, 0, 0}, "     Color of index 0 not set!\n"},
        {32, {0, 0, 0}, "     Illegal color index 32 !\n"},
        {-2, {0, 0, 0}, "     Illegal color index -2 !\n"},
    };
    for (const auto& r : reads) {
      // The starting value 9 lies outside the colour range, so the zeros expected for a failed
      // read must have been written by get_color and cannot be left over.
      RGB got{9, 9, 9};
      const Messages m = messages_of([&] { qvplot::get_color(got, r.index); });
      EXPECT_EQ(got, r.want) << r.index;
      if (*r.message) {
        EXPECT_NE(m.others.find(r.message), std::string::npos) << r.index << ": " << m.others;
      } else {
        EXPECT_EQ(m.others, "") << r.index;
      }
    }
  });
}

TEST(Colours, LinesOfThePrologAndOfLaterPages) {
  struct Line {
    int index;
    RGB rgb;
    const char* want;
  };
  // Here the numbers have a fixed form, unlike the trimmed ones that set_color writes: three
  // decimals each, and the index right-aligned to three places, which simply widens at 1000. The
  // value 0.9999 rounds up to 1.000.
  const Line lines[] = {
      {1, {0, 0, 0}, "CT   1 [ 0.000 0.000 0.000] put"},
      {16, {0.5, 1, 0.25}, "CT  16 [ 0.500 1.000 0.250] put"},
      {999, {0.1234, 0.9999, 1}, "CT 999 [ 0.123 1.000 1.000] put"},
      {1000, {0.2, 0.4, 0.6}, "CT 1000 [ 0.200 0.400 0.600] put"},
  };
  // The test runs in a process of its own because it defines colours before a document exists,
  // which needs library state that no other test has used.
  test_support::ChildSetup setup;
  setup.dir = test_support::fresh_dir("colours_lines");
  setup.home = setup.dir + "/home";
  test_support::in_fresh_process(setup, [&] {
    for (const auto& l : lines) {
      qvplot::set_color(l.rgb, l.index);
      EXPECT_EQ(qvplot::detail::colour_line(l.index), l.want) << l.index;
    }
    qvplot::ps_exit();  // frees the table; the next colour starts a table of sixteen defaults
    EXPECT_EQ(qvplot::set_color(RGB{0.5, 1, 0.25}), 16);  // before the document: nothing written

    PsCapture doc("d", "t");
    // Defined after the prolog was written, so it belongs to the body of page 1, while colour 16
    // above went into the prolog. The checks below tell the two apart.
    EXPECT_EQ(qvplot::set_color(RGB{0.2, 0.4, 0.6}), 17);
    qvplot::ps_init();  // page 2
    // Selecting colour 17 on page 2 makes the rendering depend on its definition having been
    // repeated there.
    qvplot::set_color(std::nullopt, 17, 1);
    doc.close();
    EXPECT_RENDERS(doc.path());

    const std::string ps = test_support::read_file(doc.path());
    const std::size_t page1 = ps.find("%%Page: 1 1"), page2 = ps.find("%%Page: 2 2");
    // Must stop here if the second page is missing: substr with npos as its start throws.
    ASSERT_NE(page2, std::string::npos);
    const std::string prolog = ps.substr(0, page1), first = ps.substr(page1, page2 - page1), second = ps.substr(page2);
    // The array already has 32 entries in the prolog, since colour 16 doubled the table before the
    // document was opened.
    EXPECT_NE(prolog.find("/CT 32 array BD"), std::string::npos);
    EXPECT_NE(prolog.find("\nCT   1 [ 0.000 0.000 0.000] put\n"), std::string::npos);
    EXPECT_NE(prolog.find("\nCT  16 [ 0.500 1.000 0.250] put\n"), std::string::npos);
    EXPECT_TRUE(has_tokens(first, "CT 17 [ 0.2 0.4 0.6 ] put")) << first;
    // Later pages grow the array and repeat what came after the prolog.
    EXPECT_NE(second.find("32/CT RA CT  17 [ 0.200 0.400 0.600] put"), std::string::npos) << second;
    // Colour 16 stands in the prolog, so page 2 has no need to repeat it.
    EXPECT_EQ(second.find("CT  16"), std::string::npos);
    test_support::end_child_on_failure();
  });
}

// The highest usable index is 65534. Doubling from 16 would give 65536 entries for it, but the
// size stops at 65535. One index further is a fatal error that ends the process with code 3, for
// colours and patterns alike.
TEST(Colours, TableLimit) {
  test_support::ChildSetup setup;
  setup.dir = test_support::fresh_dir("colours_limit");
  setup.home = setup.dir + "/home";
  test_support::in_fresh_process(setup, [&] {
    PsCapture doc("d", "t");
    doc.mark();
    EXPECT_EQ(qvplot::set_color(RGB{0, 0, 0}, 65534), 65534);
    EXPECT_EQ(st().ct_size, 65535);
    EXPECT_EQ(doc.since(), "65535/CT RA CT 65534 [ 0. 0. 0. ] put\n");
    doc.close();
    EXPECT_RENDERS(doc.path());
    test_support::end_child_on_failure();
  });

  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"colour index 65535", [] { qvplot::set_color(RGB{0, 0, 0}, 65535); }, "Maximum size of color table exceeded!"},
      {"pattern index 65535", [] { qvplot::ps_pattern("[1 1]", 65535); }, "Maximum size of pattern table exceeded!"},
  };
  for (const auto& c : cases) {
    // Runs in the child process of the death test, so the changed directory and HOME do not reach
    // the tests that follow.
    auto run = [&] {
      ::setenv("HOME", setup.home.c_str(), 1);
      // Code 2 keeps a failed change of directory apart from the expected code 3.
      if (::chdir(setup.dir.c_str()) != 0) std::_Exit(2);
      PsCapture doc("d", "t");
      c.call();
      // Reached only if the call returns. The exit code 0 then fails the test, because a fatal
      // message has to end the process.
      std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), c.message) << c.what;
    // The fatal exit must still finish the document: the file has its end marker and can be
    // rendered, although the program never closed it.
    EXPECT_NE(test_support::read_file(setup.dir + "/d/t.ps").find("%%EOF"), std::string::npos) << c.what;
    EXPECT_RENDERS(setup.dir + "/d/t.ps");
  }
}

// As with the colours, the rows run in order on one table. Slots 0 to 7 hold the defaults, so new
// patterns take 8, 9, 10 and so on, and the size goes from 8 to 16 and, for index 40, to 64. A
// refused pattern uses up no slot: after the one that is too long the next definition gets 13, and
// after the whole group of malformed texts the next gets 14.
TEST(Patterns, DefinitionsAndChecks) {
  with_document("patterns", [](PsCapture& doc) {
    const char* not_dashes = "     Parameter pattern is not a dash pattern (lengths in brackets and an offset)!  Ignored.\n";
    EXPECT_EQ(st().pt_size, 8);
    struct Case {
      const char* what;
      std::optional<std::string> pattern;
      std::optional<int> index, use;
      int result, size;
      const char* want;
      const char* message;  // "" for none
    };
    // A pattern without an offset gets "0." added, while a given offset is written as it stands.
    // When a refused pattern was also to be selected, slot 0 is selected instead ("0 LP"). A
    // negative index is the exception: it is returned unchanged and nothing is selected.
    const Case cases[] = {
        {"an index above the eight slots", std::nullopt, 9, std::nullopt, 0, 8, "",
         "     Pattern index 9 outside current range of pattern table!  Set to 0 .\n"},
        {"no arguments", std::nullopt, std::nullopt, std::nullopt, 0, 8, "", "     Missing argument(s)!\n"},
        {"a default selected", std::nullopt, 3, 1, 3, 8, "3 LP", ""},
        {"eight defaults fill the table: it doubles", "[5 5]", std::nullopt, std::nullopt, 8, 16,
         "16/PT RA PT 8 [[5 5]0.] put", ""},
        {"an offset is kept", "[5 5]3", std::nullopt, std::nullopt, 9, 16, "PT 9 [[5 5]3] put", ""},
        {"trailing blanks: an offset 0. is added, and selected", "[5 5]   ", std::nullopt, 1, 10, 16,
         "PT 10 [[5 5]0.] put 10 LP", ""},
        {"twelve numbers: error, still defined", "[1 2 3 4 5 6 7 8 9 10 11 12]", std::nullopt, std::nullopt, 11, 16,
         "PT 11 [[1 2 3 4 5 6 7 8 9 10 11 12]0.] put",
         "     Maximum number (11) of elements in dash pattern exceeded!  Ignored.\n"},
        {"six two-digit numbers", "[10 20 30 40 50 60]", std::nullopt, std::nullopt, 12, 16,
         "PT 12 [[10 20 30 40 50 60]0.] put", ""},
        {"an index above the table: the power of two above it", "[3 3]", 40, std::nullopt, 40, 64,
         "64/PT RA PT 40 [[3 3]0.] put", ""},
        {"a default replaced", "[4 4]", 2, std::nullopt, 2, 64, "PT 2 [[4 4]0.] put", ""},
        {"a negative index with a pattern", "[1]", -2, 1, -2, 64, "", "     Illegal pattern index -2 !  Ignored.\n"},
        {"a definition longer than the table holds is refused",
         "[1000000 2000000 3000000 4000000 5000000 6000000 7000000 8000000]", std::nullopt, std::nullopt, 0, 64, "",
         "     Dash pattern definition longer than 64 characters!  Ignored.\n"},
        {"the refused pattern left its slot free", "[2 8]", std::nullopt, std::nullopt, 13, 64,
         "PT 13 [[2 8]0.] put", ""},
        {"an undefined slot tested and selected", std::nullopt, 20, 1, 0, 64, "0 LP",
         "     Pattern for index 20 undefined!\n"},
        {"a defined slot selected", std::nullopt, 9, 1, 9, 64, "9 LP", ""},
        {"an empty text is no dash pattern", "", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"no closing bracket", "[5 5", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"a string inside", "[5 (x)]", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"a backslash", "[5 5]\\", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"bytes beyond ASCII", "[5 5]\xc3\xa9", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"no brackets", "30 10", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"a negative length", "[5 -1]", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"lengths all zero", "[0 0.]", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"a length beyond the page", "[1e40 1]", std::nullopt, std::nullopt, 0, 64, "", not_dashes},
        {"refused and selected: the solid line", "[x]", 30, 1, 0, 64, "0 LP", not_dashes},
        {"points, exponents and a negative offset are dash patterns", "[.5 2.E1 3] -3", std::nullopt, std::nullopt,
         14, 64, "PT 14 [[.5 2.E1 3] -3] put", ""},
    };
    for (const auto& c : cases) {
      int result = -99;
      std::string text;
      const Messages m = messages_of([&] { text = written(doc, [&] { result = qvplot::ps_pattern(c.pattern, c.index, c.use); }); });
      EXPECT_EQ(result, c.result) << c.what;
      EXPECT_EQ(st().pt_size, c.size) << c.what;
      EXPECT_EQ(text, c.want) << c.what;
      if (*c.message) {
        EXPECT_NE(m.others.find(c.message), std::string::npos) << c.what << ": " << m.others;
      } else {
        EXPECT_EQ(m.others, "") << c.what;
      }
    }
    // Every defined pattern can be used; the next page sends the added ones again.
    for (int p : {2, 8, 9, 11, 12, 13, 40}) {
      qvplot::PsSetArgs a;
      a.pattern = p;
      qvplot::ps_set(a);
      qvplot::ps_out({"0 0 M 100 100 L ST"});
    }
    // Marked before ps_init, so that page2 holds the start of the new page, where the added
    // patterns are sent.
    doc.mark();
    qvplot::ps_init();
    const std::string page2 = doc.since();
    EXPECT_NE(page2.find("64/PT RA PT 8 [[5 5]0.] put PT 9 [[5 5]3] put"), std::string::npos) << page2;
    EXPECT_NE(page2.find("PT 40 [[3 3]0.] put"), std::string::npos) << page2;
    // The default replaced in slot 2 is not among the repeated definitions. The blank after the 2
    // keeps the search from matching slots such as 20.
    EXPECT_EQ(page2.find("PT 2 "), std::string::npos) << page2;
    qvplot::PsSetArgs a;
    a.pattern = 40;
    qvplot::ps_set(a);
    qvplot::ps_out({"0 0 M 100 100 L ST"});
  });
}

TEST(Patterns, KeptPatternsReachTheNextFile) {
  with_document("nextfile", [](PsCapture&) {
    EXPECT_EQ(qvplot::ps_pattern("[8 2]"), 8);
    qvplot::PsInitArgs next;
    next.fileout = "d/u";
    qvplot::ps_init(next);  // ends d/t.ps, keeps the tables
    qvplot::PsSetArgs a;
    a.pattern = 8;
    qvplot::ps_set(a);
    qvplot::ps_out({"0 0 M 100 100 L ST"});
    qvplot::ps_exit();
    const std::string ps = test_support::read_file("d/u.ps");
    // A missing definition fails this check too: find then returns npos, the largest value, which
    // is not below any position.
    EXPECT_LT(ps.find("PT 8 [[8 2]0.] put"), ps.find("%%Page: 1 1"));
    EXPECT_RENDERS("d/u.ps");
  });
}

// Font and size carry over from row to row, starting at font 9 and size 5, so cfi and cfs give the
// state after each call. A size is written times ten: 6 becomes "60." and a width of 0.3 becomes
// "3.". A size alone is written only if it changes, whereas naming a font writes the line even
// when nothing changed. An illegal font index drops the size given with it, and a size that is too
// small drops the whole call.
TEST(GraphicsState, PsSetOutput) {
  with_document("ps_set", [](PsCapture& doc) {
    constexpr double pi = std::numbers::pi;
    qvplot::ps_pattern("[1 1]", 12);  // slots 0..15; 8 to 11 and 13 to 15 undefined
    using qvplot::PsSetArgs;
    struct Case {
      const char* what;
      std::function<void(PsSetArgs&)> set;
      const char* want;
      const char* message;  // "" for none
      int cfi;
      double cfs;
    };
    const Case cases[] = {
        {"nothing", [](PsSetArgs&) {}, "", "", 9, 5},
        {"size equal to the current one", [](PsSetArgs& a) { a.size = 5; }, "", "", 9, 5},
        {"a new size with the current font", [](PsSetArgs& a) { a.size = 6; }, "9 60. SF", "", 9, 6},
        {"a non-positive size is ignored", [](PsSetArgs& a) { a.size = -2; }, "", "", 9, 6},
        {"font and size are written even when unchanged", [](PsSetArgs& a) { a.font = 9, a.size = 6; }, "9 60. SF",
         "", 9, 6},
        {"first use of a font re-encodes it", [](PsSetArgs& a) { a.font = 10; }, "10 RE 10 60. SF", "", 10, 6},
        {"second use does not", [](PsSetArgs& a) { a.font = 10, a.size = 4; }, "10 40. SF", "", 10, 4},
        {"by name: rightmost position, lowest index", [](PsSetArgs& a) { a.fontname = "bi"; }, "16 RE 16 40. SF", "",
         16, 4},
        {"by name, lower case", [](PsSetArgs& a) { a.fontname = " hb "; }, "10 40. SF", "", 10, 4},
        {"a name found nowhere: font 1 (re-encoded already by the page identification)",
         [](PsSetArgs& a) { a.fontname = "xyz"; }, "1 40. SF", "", 1, 4},
        {"an empty name: font 1", [](PsSetArgs& a) { a.fontname = ""; }, "1 40. SF", "", 1, 4},
        {"Symbol needs no re-encoding", [](PsSetArgs& a) { a.fontname = "symb"; }, "34 40. SF", "", 34, 4},
        {"the name wins over the index", [](PsSetArgs& a) { a.font = 3, a.fontname = "zd"; }, "35 40. SF", "", 35, 4},
        {"font index above the table", [](PsSetArgs& a) { a.font = 36, a.size = 9; }, "",
         "     Illegal font index 36 !\n", 35, 4},
        {"everything, in the fixed order",
         [](PsSetArgs& a) {
           // The assignments are not in output order: the pattern is written last, after the miter
           // limit. The limit follows from the angle as 1/sin(angle/2), so pi/3 in the next row
           // gives 2; an angle of 0 would give infinity and is written as 1000000.
           a.color = 2, a.font = 9, a.size = 4, a.lw = 0.3, a.pattern = 1, a.cap = 1, a.join = 2, a.miter = 0;
         },
         "2 SC 9 40. SF 3. LW 1 LC 2 LJ 1000000. ML 1 LP", "", 9, 4},
        {"miter limit from the angle", [](PsSetArgs& a) { a.miter = pi / 3; }, "2. ML", "", 9, 4},
        {"a colour that is not defined selects colour 0", [](PsSetArgs& a) { a.color = 20; }, "0 SC",
         "     Color index 20 outside current range of color table!  Set to 0 .\n", 9, 4},
        {"pattern outside the table", [](PsSetArgs& a) { a.pattern = 16, a.lw = 1; }, "10. LW",
         "     Pattern index 16 outside current range of pattern table!  Ignored.\n", 9, 4},
        {"pattern undefined", [](PsSetArgs& a) { a.pattern = 13; }, "", "     Pattern for index 13 undefined!\n", 9,
         4},
        {"pattern defined", [](PsSetArgs& a) { a.pattern = 12; }, "12 LP", "", 9, 4},
        {"a cap outside 0 to 2 is refused alone", [](PsSetArgs& a) { a.lw = 0.2, a.cap = 3, a.join = 1; },
         "2. LW 1 LJ", "     Parameter cap is not 0, 1 or 2!  Ignored.\n", 9, 4},
        {"so is a join", [](PsSetArgs& a) { a.cap = 0, a.join = -1; }, "0 LC",
         "     Parameter join is not 0, 1 or 2!  Ignored.\n", 9, 4},
        {"a size below the floor refuses the call", [](PsSetArgs& a) { a.color = 2, a.size = 1e-300; }, "",
         "     Parameter size is too small to be drawn!  Ignored.\n", 9, 4},
    };
    for (const auto& c : cases) {
      // A new argument set for each row leaves the unnamed parameters unset; only the library's
      // own state carries over.
      PsSetArgs a;
      c.set(a);
      std::string text;
      const Messages m = messages_of([&] { text = written(doc, [&] { qvplot::ps_set(a); }); });
      EXPECT_EQ(text, c.want) << c.what;
      EXPECT_EQ(st().cfi, c.cfi) << c.what;
      EXPECT_DOUBLE_EQ(st().cfs, c.cfs) << c.what;
      if (*c.message) {
        EXPECT_NE(m.others.find(c.message), std::string::npos) << c.what << ": " << m.others;
      } else {
        EXPECT_EQ(m.others, "") << c.what;
      }
    }
    // The last width accepted is the 0.2 from the row with the illegal cap, which shows that a
    // refused cap does not take the other parameters with it.
    EXPECT_DOUBLE_EQ(st().clw, 0.2);
  });
}

TEST(GraphicsState, SaveAndRestoreFontAndMessageLetters) {
  with_document("sr", [](PsCapture& doc) {
    using qvplot::PsSetArgs;
    PsSetArgs save, change, restore;
    save.sr = "save";
    change.font = 3;
    change.size = 7;
    restore.sr = "R";
    EXPECT_EQ(written(doc, [&] { qvplot::ps_set(save); }), "");
    qvplot::ps_set(change);
    EXPECT_EQ(st().cfi, 3);
    // Restoring writes nothing to the document, yet the current font and size are back at 9 and 5,
    // as the checks below show.
    EXPECT_EQ(written(doc, [&] { qvplot::ps_set(restore); }), "");
    EXPECT_EQ(st().cfi, 9);
    EXPECT_DOUBLE_EQ(st().cfs, 5.0);
    qvplot::ps_set(change);
    qvplot::ps_set(restore);  // nothing saved any more: no change
    EXPECT_EQ(st().cfi, 3);
    EXPECT_DOUBLE_EQ(st().cfs, 7.0);

    PsSetArgs letters;
    letters.prt = "WEXYZ";
    qvplot::ps_set(letters);
    // The letters are made lower case and cut or padded to three places: "WEXYZ" becomes "wex" and
    // "e" becomes "e" with two blanks.
    EXPECT_EQ(qvplot::prt_, "wex");
    letters.prt = "e";
    qvplot::ps_set(letters);
    EXPECT_EQ(qvplot::prt_, "e  ");
    // The value 2 is out of range and would normally bring a warning. With only the letter e set,
    // the warning is held back.
    const Messages m = messages_of([] { qvplot::set_color(RGB{2, 0, 0}); });  // a warning, not shown
    EXPECT_EQ(m.others, "");
  });
}

TEST(GraphicsState, TablesBetweenDocuments) {
  with_document("between", [](PsCapture& doc) {
    qvplot::ps_exit();  // frees the tables
    EXPECT_FALSE(st().ct.allocated());
    EXPECT_FALSE(st().pt.allocated());
    EXPECT_FALSE(qvplot::fr.allocated());
    // Used while no document is open: nothing is written, nothing breaks.
    EXPECT_EQ(qvplot::set_color(RGB{0.1, 0.2, 0.3}, std::nullopt, 1), 16);
    // Index 8 shows that the freed table came back with its eight defaults before the pattern was
    // added.
    EXPECT_EQ(qvplot::ps_pattern("[1 2]"), 8);
    qvplot::PsSetArgs a;
    a.pattern = 8;
    a.font = 3;
    a.lw = 1;
    qvplot::ps_set(a);
    qvplot::ps_frame(1, 0, 0, 10, 5);
    qvplot::XfArgs p;
    p.xu = 1;
    p.yu = 1;
    qvplot::xf(1, p);
    // The frame runs 0 to 10 by 0 to 5 on 200 x 140 mm at (50, 30). So x = 50 + 200 * 1/10 = 70
    // and y = 30 + 140 * 1/5 = 58, written in tenths of a millimetre as 700 and 580.
    EXPECT_EQ(qvplot::tross, "700. 580. XL");
    // Still no page: once a document has been closed, these calls do not open a new one by
    // themselves, unlike in a process that has not yet had any.
    EXPECT_EQ(qvplot::page, 0);

    // The next document takes the definitions made in between into its prolog.
    qvplot::PsInitArgs next;
    next.fileout = "d/t";
    qvplot::ps_init(next);
    doc.mark();
    const std::string ps = test_support::read_file(doc.path());
    const std::size_t page = ps.find("%%Page: 1 1");
    EXPECT_LT(ps.find("\nCT  16 [ 0.100 0.200 0.300] put\n"), page);
    EXPECT_LT(ps.find("\nPT 8 [[1 2]0.] put\n"), page);
    EXPECT_EQ(ps.find("PT 0 [[]0.] put"), ps.find("PT 0 ["));  // the defaults once, in the prolog
    // Uses font 3 and pattern 8 again, now inside the document, so that the definitions taken over
    // into its prolog are really needed.
    qvplot::ps_set(a);
    qvplot::set_color(std::nullopt, 16, 1);
    qvplot::ps_out({"0 0 M 100 100 L ST"});
  });
}

// In a process that has had no document, the first drawing or selecting call performs a default
// ps_init, with a warning that names the calling routine, and then does its own work on page 1.
TEST(GraphicsState, RoutinesUsedBeforeAnyDocumentOpenOne) {
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* want;
    const char* trace;
  };
  const Case cases[] = {
      {"selecting a colour", [] { qvplot::set_color(std::nullopt, 4, 1); }, "4 SC", "PS_COLOR"},
      {"a pattern", [] { qvplot::ps_pattern("[9 9]", std::nullopt, 1); }, "PT 8 [[9 9]0.] put 8 LP", "PS_PATTERN"},
      {"a style", [] {
         qvplot::PsSetArgs a;
         a.lw = 1;
         a.prt = "wE";
         qvplot::ps_set(a);
         // Checked after the call to show that the letters given to ps_set outlast the default
         // ps_init performed within that same call.
         EXPECT_EQ(qvplot::prt_, "we ");
       },
       "10. LW", "PS_SET"},
      {"a frame", [] { qvplot::ps_frame(1, 0, 0, 1, 1); }, "/RC1{500. 300. 2000. 1400. RC}BD", "PS_FRAME"},
  };
  for (const auto& c : cases) {
    test_support::ChildSetup setup;
    setup.dir = test_support::fresh_dir("colours_before");
    setup.home = setup.dir + "/home";
    // Each case needs its own process, since the document opened by one would leave the next no
    // longer the first call.
    test_support::in_fresh_process(setup, [&] {
      const Messages m = messages_of(c.call);
      EXPECT_NE(m.others.find(std::string("WARNING from ") + c.trace), std::string::npos) << c.what << m.others;
      EXPECT_NE(m.others.find("     Call of PS_INIT is missing!  A default call is performed automatically.\n"),
                std::string::npos)
          << c.what;
      EXPECT_EQ(qvplot::page, 1) << c.what;
      qvplot::ps_exit();
      const std::string ps = test_support::read_file("colours_test.ps");
      // Searches from the first page on, so that a matching line in the prolog cannot satisfy the
      // check.
      EXPECT_TRUE(has_tokens(ps.substr(ps.find("%%Page: 1 1")), c.want)) << c.what;
      EXPECT_RENDERS("colours_test.ps");
      test_support::end_child_on_failure();
    });
  }
}

}  // namespace
