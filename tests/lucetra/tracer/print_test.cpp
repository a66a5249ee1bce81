// Print formats and data lines on hand-filled trace states: number, outform, orsd.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lucetra/tracer/detail/printing.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace test_support::trace_fixture;
using lucetra::detail::number;
using lucetra::detail::trace_state;
using test_support::require;
using test_support::rtrim;

// number() into an empty line at position 1: the text and the position after it.
struct NumberCase {
  // Printed as the failure message, since the rows run in one loop within one test.
  const char* what;
  double x;
  // Count of significant digits. A negative count asks for the reciprocal of x with that many
  // digits: 4.0 with -4 gives 250.0E-3, and an x at or near zero gives a signed limit text instead
  // of a quotient.
  int nd;
  // 1 selects the terminal's limits, 2 the file's. They part at the extremes: 1e-10 on the
  // terminal becomes 0.0, while 2.5e-10 in the file still shows as 250.E-12.
  int mode;
  // Leading blanks belong to the expected text, because its length also gives the expected
  // position after the value.
  const char* want;
};

// The exponent is kept a multiple of three, so 1.5e-4 becomes 150.0E-6 and 12345.6 is rounded to
// 12.35E+3. From 1e12 on the exponent needs two digits: the terminal gives up a mantissa digit to
// stay at 10 characters (1.23E+12), the file keeps it and takes 11.
TEST(DataLineNumber, ExamplesAndEdges) {
  const NumberCase cases[] = {
      {"milli", 1.5e-3, 4, 1, "  1.500E-3"},
      {"negative", -0.75, 4, 1, " -750.0E-3"},
      {"units", 45, 4, 1, "  45.00E+0"},
      {"kilo", 12345.6, 4, 1, "  12.35E+3"},
      {"micro", 1.5e-4, 4, 1, "  150.0E-6"},
      {"zero", 0.0, 4, 1, "       0.0"},
      {"reciprocal of zero", 0.0, -4, 1, "   >+1.E+9"},
      {"reciprocal of a tiny negative", -1e-12, -4, 1, "   <-1.E+9"},
      {"reciprocal", 4.0, -4, 1, "  250.0E-3"},
      {"below the terminal limit", 1e-10, 4, 1, "       0.0"},
      {"terminal, 1e12 and above", 1.234e12, 4, 1, "  1.23E+12"},
      {"file, 1e12 and above", 1.234e12, 4, 2, "  1.234E+12"},
      {"file, below 1e-9", 1e-12, 4, 2, "  1.00E-12"},
      {"file, below 1e-9, three digits", 2.5e-10, 4, 2, "  250.E-12"},
      {"file, zero", 0.0, 4, 2, "       0.0"},
      {"file, reciprocal of zero", 0.0, -4, 2, "  1.E+30"},
      {"file, reciprocal of a tiny negative", -1e-31, -4, 2, " -1.E+30"},
      {"six digits", 1.0 / 3.0, 6, 1, "  333.333E-3"},
      // Values that are not finite end on the column's last position like every other value.
      {"not a number", std::nan(""), 4, 1, "       NaN"},
      {"infinity", HUGE_VAL, 4, 1, "       Inf"},
      {"negative infinity", -HUGE_VAL, 4, 1, "      -Inf"},
      {"reciprocal of not a number", std::nan(""), -4, 1, "       NaN"},
      {"file, not a number", std::nan(""), 4, 2, "       NaN"},
      {"file, six digits, infinity", HUGE_VAL, 6, 2, "         Inf"},
  };
  for (const auto& c : cases) {
    // Forty blanks leave room for the widest row, 12 characters, and the blanks after the value
    // are trimmed before comparing.
    std::string line(40, ' ');
    // Set again for each row, because number() moves the position it is given.
    int p = 1;
    number(c.x, c.nd, line, &p, c.mode);
    EXPECT_EQ(rtrim(line), c.want) << c.what;
    // Positions count from 1, so a text of 10 characters must leave p at 11. This catches a value
    // that looks right but would shift the next column.
    EXPECT_EQ(p, static_cast<int>(std::string(c.want).size()) + 1) << c.what;
  }
  // Without a position the value goes after the last non-blank character.
  std::string line = "ab" + std::string(30, ' ');
  // The field starts right after "ab"; the two blanks in the result are the field's own padding,
  // not a separator.
  number(1.5e-3, 4, line);
  EXPECT_EQ(rtrim(line), "ab  1.500E-3");
}

// Segment 7 of the worked example, ending on surface 12 with the action "r".
void worked_segment(trace_state& t) {
  // Precondition: at least 12 surfaces exist, as the segment ends on surface 12 and the label
  // column takes that surface's name. The storage is first grown until it holds index 7.
  auto& s = layout();
  while (s.mnrs < 7) s.rs = lucetra::alloc_rs(s.rs);
  t.ir = 7;
  // Taken only after the loop above, which assigns s.rs anew each time it grows.
  auto& r = s.rs(7);
  r.ip = 6;
  r.rd = 0;
  r.ag = radians(-135);
  r.w0 = {1e-3, 1e-3};
  // More digits than a column shows, so the expected line also checks rounding: 1.0213e-3 prints
  // as 1.021E-3, and 2.9526 below as 2.953E+0.
  r.w2 = {1.0213e-3, 1.0213e-3};
  r.z0 = {2.9526, 2.9526};
  r.z2 = {-0.61, -0.61};
  // The amplitude is the square root of the power, so the power column shows 0.998 as 998.0E-3.
  r.a = std::sqrt(0.998);
  t.isf = 12;
  t.act = {'r', 0, 0};
}

// Shared by the terminal and file tests; the data line has its numbers right-aligned under these
// headings, so a changed width shows up in both texts.
const char* const worked_heading =
    " rs  s2 a     rd[m]  ang[deg]    w0t[m]    w2t[m]    z0t[m]    z2t[m]  power[W] label";
const char* const worked_line =
    "  7  12 r       0.0 -135.0E+0  1.000E-3  1.021E-3  2.953E+0 -610.0E-3  998.0E-3 # M2";

TEST(PrintFormat, WorkedExampleOnTheTerminal) {
  auto child = test_support::run_layout_child("print_worked", [] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
    add_beam({.name = "#Worked beam>"});
    // Only surface 12 is called "# M2", so a label taken from a wrong surface would show "# s".
    for (int i = 1; i <= 12; ++i) add_surface({.comp = 0, .name = i == 12 ? "# M2" : "# s"});
    tracer().ib_ = 1;
    trace_state t;
    // The second argument picks the format set: 1 is the terminal's (output[0], iout[0]), 2 the
    // one for file and array (output[1], iout[1]). outform must run before orsd, which lays out
    // its line by the parsed columns.
    lucetra::detail::outform(t, 1, "m");
    require(t.nhdl == 1, "one heading piece");
    worked_segment(t);
    lucetra::detail::orsd(t, 1);
  });
  const auto lines = test_support::split_lines(child.out());
  ASSERT_GE(lines.size(), 4u) << child.out();
  // Lines are counted from the end, so that anything printed before the heading does not matter.
  const std::size_t n = lines.size();
  EXPECT_EQ(lines[n - 4], "");
  // The leading "#" and the closing ">" of the beam's name are not printed.
  EXPECT_EQ(lines[n - 3], "Beam # 1: Worked beam");
  EXPECT_EQ(lines[n - 2], worked_heading);
  EXPECT_EQ(lines[n - 1], worked_line);
}

// The unit changes the headings only: the stored 1e-3 prints as 1.000E-3 under w0t[mm] just as
// under w0t[m], so the same data line is expected.
TEST(PrintFormat, WorkedExampleInTheFileAndArray) {
  auto child = test_support::run_layout_child("print_worked_file", [] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
    add_beam({});
    for (int i = 1; i <= 12; ++i) add_surface({.comp = 0, .name = i == 12 ? "# M2" : "# s"});
    tracer().ib_ = 1;
    // Gives the file the terminal's format, so that worked_line holds for both.
    layout().output[1] = layout().output[0];
    trace_state t;
    std::vector<std::string> array(3, std::string(120, 'x'));
    for (auto& a : array) a.assign(a.size(), ' ');
    require(qvutil::open_unit(layout().lq_out, "data.txt", "w"), "open");
    t.unit = layout().lq_out;
    t.file_named = true;
    // The mode adds up its targets: 1 for the array, 2 for the file, 3 for both.
    t.mode = 3;
    t.array = &array;
    lucetra::detail::outform(t, 2, "mm");
    worked_segment(t);
    lucetra::detail::orsd(t, 2);
    // Closed within the child, so that the text is written out before the parent reads the file.
    qvutil::close_unit(layout().lq_out);
    require(t.nal == 1, "one array line");
    // An array element includes position 1, the gutter; the terminal and file lines start at
    // position 2. Hence the one extra blank here.
    require(rtrim(array[0]) == std::string(" ") + worked_line, "array element: [" + array[0] + "]");
    require(array[0].size() == 120, "the element keeps its length");
  });
  EXPECT_EQ(child.file("data.txt"),
            "#rs  s2 a    rd[mm]  ang[deg]   w0t[mm]   w2t[mm]   z0t[mm]   z2t[mm]  power[W] label\n" +
                std::string(worked_line) + "\n");
}

// Column codes and width values of a parsed format, and the warnings it gives.
struct FormatCase {
  const char* format;
  // In the order of the accepted keys; a refused key takes no slot.
  std::vector<int> codes;
  std::vector<int> widths;
  const char* warning;                 // part of standard error, "" for none
};

// Keys are split at commas and blanks but not at semicolons, and case matters: PW is refused, Ang
// and ang are two columns. A number after "_" is raised or cut to the column's range (lb_8 gives
// 12, lb_40 gives 32); one that is missing or unreadable leaves the default, 4 for w0t. For rs the
// stored width is one more than asked, 6 for rs_5, with 99 as the top.
TEST(PrintFormat, ParsingEdgeCases) {
  const FormatCase cases[] = {
      {"rs,s2;act", {2}, {4}, "Illegal print format 's2;act' specified! Ignored."},
      {"w0t_6", {11}, {6}, ""},
      {"w0t_1 w0t_-2", {11, 11}, {3, 3}, ""},
      {"w0t_x w0t_", {11, 11}, {4, 4}, ""},
      {"lb_8 lb_40 lb", {1, 1, 1}, {12, 32, 16}, ""},
      {"rs_5 rs_150", {2, 2}, {6, 99}, ""},
      {"PW pw", {23}, {4}, "Illegal print format 'PW' specified! Ignored."},
      {"Ang ang med_9", {18, 17, 7}, {4, 4, 3}, ""},
      {"_5", {}, {}, "Illegal print format '' specified! Ignored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const FormatCase cc = c;
    test_support::run_layout_child(
        "print_parse",
        [cc] {
          lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
          add_beam({});
          tracer().ib_ = 1;
          layout().output[0] = lucetra::fixed_text(cc.format, 128);
          trace_state t;
          lucetra::detail::outform(t, 1, "m");
          // One array holds both lists: column codes from index 0, closed by a 0, and the widths
          // from index 32 in the same order.
          const auto& iout = tracer().iout[0];
          for (std::size_t i = 0; i < cc.codes.size(); ++i) {
            require(iout[i] == cc.codes[i], "code " + std::to_string(i));
            require(iout[32 + i] == cc.widths[i], "width " + std::to_string(i) + ": " + std::to_string(iout[32 + i]));
          }
          // Also proves that no further column was taken; for "_5" the list is empty and the mark
          // sits at index 0.
          require(iout[cc.codes.size()] == 0, "end mark");
        },
        0, cc.warning);
  }
}

// The width is the digits of the surface count plus one, but at least 4: 999 still fits in 4, 1000
// needs 5.
TEST(PrintFormat, SurfaceColumnsGrowWithTheSurfaces) {
  struct Case { int ns; int width; };
  for (const Case c : {Case{12, 4}, Case{999, 4}, Case{1000, 5}}) {
    test_support::run_layout_child("print_wide", [c] {
      lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
      add_beam({});
      tracer().ib_ = 1;
      // The count is set directly, without adding surfaces, as only the width derived from it is
      // checked.
      layout().ns = c.ns;
      layout().output[0] = lucetra::fixed_text("s1 s2", 128);
      trace_state t;
      lucetra::detail::outform(t, 1, "m");
      require(tracer().iout[0][32] == c.width && tracer().iout[0][33] == c.width, "width " + std::to_string(c.ns));
    });
  }
}

// The quote is left open. An unknown key is skipped with a warning and the child ends with 0, but
// here parsing cannot go on and 3 is expected.
TEST(PrintFormat, UnreadableTokenIsFatal) {
  test_support::run_layout_child(
      "print_unreadable",
      [] {
        lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
        add_beam({});
        tracer().ib_ = 1;
        layout().output[1] = lucetra::fixed_text("rs 'pw", 128);
        trace_state t;
        lucetra::detail::outform(t, 2, "m");
      },
      3, "It occured while parsing 'write'!");
}

// There are 32 code slots before the widths begin at index 32, and the last one must stay free for
// the end mark. So 31 keys fit, and the 32nd is reported as illegal although "rs" is a valid key.
TEST(PrintFormat, KeysPastTheThirtyFirstAreRefused) {
  test_support::run_layout_child(
      "print_many",
      [] {
        lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
        add_beam({});
        tracer().ib_ = 1;
        std::string f;
        for (int i = 0; i < 32; ++i) f += "rs ";
        layout().output[0] = lucetra::fixed_text(f, 128);
        trace_state t;
        lucetra::detail::outform(t, 1, "m");
        const auto& iout = tracer().iout[0];
        for (int i = 0; i < 31; ++i) require(iout[static_cast<std::size_t>(i)] == 2, "column");
        require(iout[31] == 0, "the 32nd slot holds the end mark");
        require(t.nhdl == 2, "a heading past position 100 goes out in two pieces");
        require(tracer().hdline[1].substr(0, 4) == "  rs", "the second piece starts at position 2");
      },
      0, "Illegal print format 'rs' specified! Ignored.");
}

TEST(PrintFormat, HeadingsCutAtTheLineStartAndUnitHeadings) {
  test_support::run_layout_child("print_pd", [] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
    add_beam({});
    tracer().ib_ = 1;
    layout().output[0] = lucetra::fixed_text("pd C1t ph", 128);
    trace_state t;
    lucetra::detail::outform(t, 1, "mm");
    // pd[W/mm^2] (10 characters) in a column of 10 would start at position 0: its first
    // character is cut.
    const std::string h = rtrim(tracer().hdline[0]);
    // The length unit enters by the column's dimension: squared for pd, as a reciprocal for C1t,
    // not at all for the phase.
    require(h == "d[W/mm^2] C1t[1/mm] phas[deg]", "heading: [" + h + "]");
  });
}

TEST(PrintFormat, BlankFileFormatGivesTheBareHeading) {
  auto child = test_support::run_layout_child("print_blank2", [] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
    add_beam({});
    add_surface({.comp = 0, .data_out = true});
    tracer().ib_ = 1;
    // A blank format is taken as no columns, not replaced by a default.
    layout().output[1] = std::string(128, ' ');
    require(qvutil::open_unit(layout().lq_out, "blank.txt", "w"), "open");
    trace_state t;
    t.unit = layout().lq_out;
    t.file_named = true;
    t.mode = 2;
    lucetra::detail::outform(t, 2, "m");
    t.isf = 1;
    lucetra::detail::orsd(t, 2);
    qvutil::close_unit(layout().lq_out);
  });
  // The lone "#" is the heading; the data line has no columns but still ends its line, hence the
  // empty one.
  EXPECT_EQ(child.file("blank.txt"), "#\n\n");
}

TEST(DataLine, ArrayFullElementShortAndLongLines) {
  test_support::run_layout_child(
      "print_array",
      [] {
        lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
        add_beam({});
        for (int i = 1; i <= 12; ++i) add_surface({.comp = 0, .name = "# M2"});
        tracer().ib_ = 1;
        // Eleven number columns reach past position 100: two pieces per line.
        layout().output[1] = lucetra::fixed_text("rs w0t w1t w2t z0t z1t z2t C1t C2t w0s w1s w2s", 128);
        // Three elements for lines of two pieces: the first call fills two, the second call fills
        // the last and finds no room for its second piece.
        std::vector<std::string> array(3, std::string(60, ' '));
        trace_state t;
        t.mode = 1;
        t.array = &array;
        lucetra::detail::outform(t, 2, "m");
        worked_segment(t);
        lucetra::detail::orsd(t, 2);  // two pieces, the first one cut to 60 positions
        require(t.nal == 2, "two elements");
        require(array[0].size() == 60 && array[1].size() == 60, "lengths kept");
        require(array[0].substr(0, 5) == "   7 ", "first piece: [" + array[0] + "]");
        require(rtrim(array[1]).substr(0, 3) == "   ", "second piece starts with its gutter");
        lucetra::detail::orsd(t, 2);  // the third element, then the array is full
        // Mode 1 loses its only target and becomes 0. With mode 3 as the start, the file's part
        // would be a separate matter; here nothing is left to write to.
        require(t.mode == 0, "the array is dropped from the output mode");
        lucetra::detail::orsd(t, 2);  // nothing more
        // The piece that found no room was still counted, so nal is 4 for three elements. The
        // third call adds nothing, since the mode no longer includes the array.
        require(t.nal == 4, "count stopped");
      },
      0, "Length of data string \\(10[0-9]\\) exceeds length of output-data array!(.|\n)*"
         "Number of data lines exceeds size of output-data array!");
}

TEST(DataLine, AngAndActionColumns) {
  auto child = test_support::run_layout_child("print_ang", [] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
    add_beam({});
    for (int i = 1; i <= 12; ++i) add_surface({.comp = 0, .name = "# M2"});
    tracer().ib_ = 1;
    layout().output[0] = lucetra::fixed_text("Ang Act", 128);
    trace_state t;
    lucetra::detail::outform(t, 1, "m");
    worked_segment(t);
    // Ang is printed as the nearest multiple of 90 degrees and the signed rest: 44.9 is 0+44.90,
    // 50 is 1-40.00 (90 - 40), 102.35 is 1+12.35. The first two values lie on either side of the
    // change at 45.
    for (double a : {44.9, 50.0, 102.35}) {
      layout().rs(7).ag = radians(a);
      lucetra::detail::orsd(t, 1);
    }
    t.igrec = 2;
    t.act = {'t', -2, 3};
    lucetra::detail::orsd(t, 1);
    // An order of 12 does not fit in one sign and one digit, so two stars take its place; the
    // index 0 leaves its position blank.
    t.act = {'r', 12, 0};
    lucetra::detail::orsd(t, 1);
  });
  const auto lines = test_support::split_lines(child.out());
  const std::size_t n = lines.size();
  ASSERT_GE(n, 5u);
  EXPECT_EQ(lines[n - 5], "0+44.90E+0 r");
  EXPECT_EQ(lines[n - 4], "1-40.00E+0 r");
  EXPECT_EQ(lines[n - 3], "1+12.35E+0 r");
  EXPECT_EQ(lines[n - 2], "1+12.35E+0 t-23");
  EXPECT_EQ(lines[n - 1], "1+12.35E+0 r**");
}

// A segment number never loses a digit: one that fills the rs column puts its first digit
// on the gutter, and the line is then shown from there; a longer one widens the field.
// Numbers that fit keep their columns.
TEST(DataLine, SegmentNumbersKeepEveryDigit) {
  struct Case {
    const char* what;
    int ir;
    const char* format;
    const char* shown;                 // terminal and file line
    const char* element;               // array element, position 1 included
  };
  // In the first two rows the 12 of s2 stays at the same position, as 1000 only takes over the
  // gutter. 10000 is one character longer than the field and pushes the rest to the right. With
  // rs_4 the field is one wider, so 1000 keeps its blank gutter and 10000 fills it.
  const Case cases[] = {
      {"three digits", 999, "rs s2 act pw", "999  12 r  998.0E-3", " 999  12 r  998.0E-3"},
      {"four digits", 1000, "rs s2 act pw", "1000  12 r  998.0E-3", "1000  12 r  998.0E-3"},
      {"four digits, not a power of ten", 1001, "rs s2 act pw", "1001  12 r  998.0E-3", "1001  12 r  998.0E-3"},
      {"five digits", 10000, "rs s2 act pw", "10000  12 r  998.0E-3", "10000  12 r  998.0E-3"},
      {"five digits in a wider field", 10000, "rs_4 s2", "10000  12", "10000  12"},
      {"four digits in a wider field", 1000, "rs_4 s2", "1000  12", " 1000  12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Case cc = c;
    auto child = test_support::run_layout_child("print_segment_digits", [cc] {
      lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
      add_beam({});
      for (int i = 1; i <= 12; ++i) add_surface({.comp = 0, .name = "# M2"});
      tracer().ib_ = 1;
      // Both sets get the same format, so one expected text serves the terminal and the file.
      layout().output[0] = layout().output[1] = lucetra::fixed_text(cc.format, 128);
      trace_state t;
      std::vector<std::string> array(1, std::string(80, ' '));
      require(qvutil::open_unit(layout().lq_out, "digits.txt", "w"), "open");
      t.unit = layout().lq_out;
      t.file_named = true;
      t.mode = 3;
      t.array = &array;
      lucetra::detail::outform(t, 1, "m");
      lucetra::detail::outform(t, 2, "m");
      worked_segment(t);
      auto& s = layout();
      while (s.mnrs < cc.ir) s.rs = lucetra::alloc_rs(s.rs);
      // A copy of segment 7 under the tested number, so that the lines differ in nothing but that
      // number.
      s.rs(cc.ir) = s.rs(7);
      t.ir = cc.ir;
      lucetra::detail::orsd(t, 1);
      lucetra::detail::orsd(t, 2);
      qvutil::close_unit(layout().lq_out);
      // Printed after orsd, which makes it the last line of the output and the terminal's data
      // line the one before it. The brackets keep a leading blank visible.
      std::printf("ARRAY[%s]\n", rtrim(array[0]).c_str());
    });
    const auto lines = test_support::split_lines(child.out());
    ASSERT_GE(lines.size(), 2u) << child.out();
    EXPECT_EQ(lines[lines.size() - 2], c.shown);
    const std::string file = child.file("digits.txt");
    // Skips the heading, the file's first line.
    EXPECT_EQ(file.substr(file.find('\n') + 1), std::string(c.shown) + "\n");
    EXPECT_EQ(lines.back(), std::string("ARRAY[") + c.element + "]");
  }
}

// Values that are not numbers keep the width of their columns, Ang without a quadrant.
TEST(DataLine, NonFiniteValuesKeepTheirColumns) {
  auto child = test_support::run_layout_child("print_non_finite", [] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0});
    add_beam({});
    for (int i = 1; i <= 12; ++i) add_surface({.comp = 0, .name = "# M2"});
    tracer().ib_ = 1;
    layout().output[0] = lucetra::fixed_text("rs Ang w0t w2t R2t pd pw lb", 128);
    trace_state t;
    lucetra::detail::outform(t, 1, "m");
    worked_segment(t);
    auto& r = layout().rs(7);
    r.ag = std::nan("");
    // The power density depends on this radius, so pd becomes NaN as well, while pw comes from the
    // amplitude alone and stays 998.0E-3.
    r.w2 = {std::nan(""), 0.0};
    // R2t is the reciprocal of the curvature, so an infinite curvature gives a radius of zero,
    // printed as 0.00E+00, and not Inf.
    r.c2 = {HUGE_VAL, 0.0};
    lucetra::detail::orsd(t, 1);
  });
  const auto lines = test_support::split_lines(child.out());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], " rs   Ang[deg]    w0t[m]    w2t[m]    R2t[m] pd[W/m^2]  power[W] label");
  EXPECT_EQ(lines.back(), "  7        NaN  1.000E-3       NaN  0.00E+00       NaN  998.0E-3 # M2");
}

}  // namespace
