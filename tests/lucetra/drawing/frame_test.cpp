// Layout frames: the plot frame, its record and surfaces, grid, axes, unit labels, the
// remembered tick distances, and the fatal paths.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>

#include "lucetra/drawing/detail/frame_texts.hpp"
#include "lucetra/lucetra.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_layout.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::layout_drawing;
using test_support::rtrim;

void start_run() { lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"}); }

// The frame of the layout programs.
void programs_frame(int* n = nullptr) {
  lucetra::lq_frame(-1500, -1500, 1500, 1500, {.xp = 25.0, .yp = 25.0, .scale = 0.06, .nfr = n, .gpat = 0});
}

// Occurrences in the PostScript text, whose line ends stand for blanks.
std::size_t count(std::string text, const std::string& what) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool ends_document(const std::string& ps) { return ps.size() >= 6 && ps.substr(ps.size() - 6) == "%%EOF\n"; }

TEST(LayoutFrame, PlottingOffDoesNothing) {
  auto child = test_support::run_layout_child("frame_plot_off", [] {
    lucetra::lq_init({.plot = 0, .units = "mm", .psout = "t"});
    int n = -7;
    programs_frame(&n);
    EXPECT_EQ(n, -7);
    EXPECT_EQ(layout().nfrm, 0);
    EXPECT_EQ(layout().nfos, -4);
    EXPECT_EQ(layout_drawing().duo_bs, 0);
    lucetra::lq_surf();  // no frame: nothing drawn
    lucetra::lq_exit();
  });
  EXPECT_FALSE(std::filesystem::exists(child.dir + "/t.ps"));
}

TEST(LayoutFrame, BeforeTheRunIsFatal) {
  auto child = test_support::run_layout_child(
      "frame_no_run",
      [] {
        qvplot::ps_init({.fileout = "other"});
        programs_frame();
      },
      3, "Call of LQ_INIT missing!  Aborted\\.");
  // A fatal message ends the open document, also one sent straight to the message routine.
  EXPECT_TRUE(ends_document(child.file("other.ps")));
  EXPECT_RENDERS(child.dir + "/other.ps");
}

TEST(LayoutFrame, TheFrameOfTheLayoutPrograms) {
  auto child = test_support::run_layout_child("frame_programs", [] {
    start_run();
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    int n = 0;
    programs_frame(&n);
    const std::string ps = doc.since();
    EXPECT_EQ(test_support::ps_tokens(ps).front(), "{");
    EXPECT_EQ(layout_drawing().duo_bs, 1);
    EXPECT_EQ(n, 1);

    const auto& s = layout();
    ASSERT_EQ(s.nfrm, 1);
    const auto& f = s.fr(1);
    EXPECT_EQ(f.bg, 0);
    EXPECT_EQ(f.clip, 1);
    EXPECT_DOUBLE_EQ(f.mpu, 0.06);
    EXPECT_DOUBLE_EQ(f.upx, 3000.0 / 180.0);
    EXPECT_DOUBLE_EQ(f.upy, 3000.0 / 180.0);
    EXPECT_EQ(f.xmn, -1500); EXPECT_EQ(f.ymn, -1500); EXPECT_EQ(f.xmx, 1500); EXPECT_EQ(f.ymx, 1500);

    const double gsf = qvplot::detail::state().gsf;
    const auto& pf = qvplot::fr(1);
    EXPECT_DOUBLE_EQ(pf.x0 / gsf, 25.0);
    EXPECT_DOUBLE_EQ(pf.y0 / gsf, 25.0);
    EXPECT_NEAR(pf.width / gsf, 180.0, 1e-9);
    EXPECT_NEAR(pf.height / gsf, 180.0, 1e-9);
    EXPECT_EQ(pf.xbeg, -1500); EXPECT_EQ(pf.xend, 1500);
    EXPECT_EQ(pf.clip, 1);

    // Frame surfaces below the outside frame, the outside frame 0.1 % of the span beyond it.
    EXPECT_EQ(s.nfos, -8);
    const char* frame_names[] = {"@ frame 1 bottom", "@ frame 1 left", "@ frame 1 top", "@ frame 1 right"};
    const char* outside_names[] = {"@ bottom outside", "@ left outside", "@ top outside", "@ right outside"};
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(rtrim(s.sf(-8 + j).nm), frame_names[j]);
      EXPECT_EQ(rtrim(s.sf(-8 + j).ac), "n");
      EXPECT_EQ(rtrim(s.sf(-4 + j).nm), outside_names[j]);
      EXPECT_EQ(rtrim(s.sf(-4 + j).ac), "d");
    }
    EXPECT_EQ(s.sf(-8).y, -1500); EXPECT_EQ(s.sf(-5).x, 1500);
    EXPECT_DOUBLE_EQ(s.sf(-4).y, -1503); EXPECT_DOUBLE_EQ(s.sf(-3).x, -1503);
    EXPECT_DOUBLE_EQ(s.sf(-2).y, 1503); EXPECT_DOUBLE_EQ(s.sf(-1).x, 1503);
    EXPECT_EQ(s.xmmn, -1500); EXPECT_EQ(s.ymmx, 1500);

    // Pattern 0 alone: the axes draw grid lines of width 0.2 mm at their labelled values,
    // in the plot package's grid colour, five per direction.
    EXPECT_EQ(count(ps, "14 SC 2. LW 0 LP"), 2u) << ps;
    EXPECT_EQ(count(ps, "L ST"), 10u);
    // Both axes of each direction, value labels on the first one only.
    EXPECT_EQ(count(ps, " AX"), 4u);
    EXPECT_EQ(count(ps, "(-1500)S"), 2u);
    EXPECT_EQ(count(ps, "(mm)S"), 0u);
    lucetra::lq_exit();
  });
  EXPECT_TRUE(ends_document(child.file("t.ps")));
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutFrame, WithoutGridOptionsTheAxesDrawNoGrid) {
  auto child = test_support::run_layout_child("frame_no_grid", [] {
    start_run();
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    lucetra::lq_frame(-1500, -1500, 1500, 1500, {.scale = 0.06});
    const std::string ps = doc.since();
    EXPECT_EQ(count(ps, "L ST"), 0u) << ps;
    EXPECT_EQ(count(ps, " AX"), 4u);
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutFrame, GridValueLists) {
  struct Case {
    double smallest, spacing;
    const char* want;
  };
  const Case cases[] = {
      {-1500, 300, "-1.50000E+03:+3.000E+02 "},
      {-1500, 20, "-1.50000E+03:+2.000E+01 "},
      {-1500, 200, "-1.60000E+03:+2.000E+02 "},  // the multiple at or below the window's end
      {-1400, 200, "-1.40000E+03:+2.000E+02 "},
      {0, 25, "+0.00000E+00:+2.500E+01 "},
      {7.5, 2.5, "+7.50000E+00:+2.500E+00 "},
      {-0.3, 0.125, "-3.75000E-01:+1.250E-01 "},
      {1e12, 20, "+1.00000E+12:+2.000E+01 "},    // a multiple beyond 32 bits keeps its value
  };
  for (const auto& c : cases) {
    const std::string list = lucetra::detail::grid_value_list(c.smallest, c.spacing);
    EXPECT_EQ(list, c.want) << c.smallest << " " << c.spacing;
    EXPECT_EQ(list.size(), 24u);
  }
}

TEST(LayoutFrame, AGridOfItsOwnReplacesTheAxisGrid) {
  auto child = test_support::run_layout_child("frame_grid", [] {
    start_run();
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    lucetra::lq_frame(-1500, -1500, 1500, 1500, {.scale = 0.06, .gcolor = 5, .grid = 200});
    const std::string ps = doc.since();
    // Lines at -1400 .. 1400 in steps of 200 in each direction (the window's ends are left
    // out), in colour 5; the axes add none.
    EXPECT_EQ(count(ps, "5 SC 2. LW"), 1u) << ps;
    EXPECT_EQ(count(ps, "L ST"), 30u);
    EXPECT_EQ(count(ps, " 310. 250. XL H 0. 1800. L ST"), 1u);   // x = -1400
    EXPECT_EQ(count(ps, " 1990. 250. XL H 0. 1800. L ST"), 1u);  // x = 1400
    doc.mark();
    lucetra::lq_frame(-1500, -1500, 1500, 1500, {.scale = 0.06, .grid = 20});  // 1.2 mm on paper
    EXPECT_EQ(count(doc.since(), "L ST"), 2 * 149u);
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutFrame, GridLinesTooDenseAreFatalAfterTheDocumentEnds) {
  auto child = test_support::run_layout_child(
      "frame_dense_grid",
      [] {
        start_run();
        lucetra::lq_frame(-1500, -1500, 1500, 1500, {.scale = 0.06, .grid = 10});
      },
      3, "The grid-line density has the nonsensical small value of 0\\.60 mm !");
  const std::string ps = child.file("t.ps");
  EXPECT_TRUE(ends_document(ps));
  EXPECT_NE(ps.find("}/LQudo1 DO LQudo1 XO"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutFrame, ScaleOfZeroIsFatalAndEndsTheDocument) {
  auto child = test_support::run_layout_child(
      "frame_scale",
      [] {
        start_run();
        int n = 0;
        lucetra::lq_frame(0, 0, 100, 100, {.scale = 0.0, .nfr = &n});
      },
      3, "'scale' must be larger than 0\\.!  Aborted\\.");
  EXPECT_TRUE(ends_document(child.file("t.ps")));
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A window corner that is not a number, or a scale that puts the frame beyond what a
// drawing can hold, is lq_frame's own error: the frame is skipped, the document goes on.
TEST(LayoutFrame, WindowAndScaleThatGiveNoDrawableFrame) {
  auto child = test_support::run_layout_child("frame_undrawable", [] {
    start_run();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
      const char* what;
      double x1, y1, x2, y2, scale;
      const char* message;
    };
    const Case cases[] = {
        {"x1 not a number", nan, 0, 100, 100, 1, "Window corner 'x1' is not a finite number!  Frame skipped."},
        {"infinite y1", 0, -inf, 100, 100, 1, "Window corner 'y1' is not a finite number!"},
        {"x2 not a number", 0, 0, nan, 100, 1, "Window corner 'x2' is not a finite number!"},
        {"infinite y2", 0, 0, 100, inf, 1, "Window corner 'y2' is not a finite number!"},
        {"huge scale", -1500, -1500, 1500, 1500, 1e30,
         "'scale' = 1.E30 makes the frame 3.E33 mm large, too large to be drawn!  Frame skipped."},
        {"infinite scale", 0, 0, 100, 100, inf, "'scale' = Inf makes the frame"},
        {"a window beyond the doubles", -1e308, 0, 1e308, 100, 1, "makes the frame Inf mm large"},
    };
    for (const auto& c : cases) {
      int n = -7;
      const auto m = test_support::messages_of(
          [&] { lucetra::lq_frame(c.x1, c.y1, c.x2, c.y2, {.scale = c.scale, .nfr = &n}); });
      EXPECT_NE(m.others.find(c.message), std::string::npos) << c.what << "\n" << m.others;
      EXPECT_NE(m.others.find("ERROR in LQ_FRAME"), std::string::npos) << c.what << "\n" << m.others;
      EXPECT_EQ(n, -7) << c.what;
      EXPECT_EQ(layout().nfrm, 0) << c.what;
      EXPECT_EQ(layout_drawing().duo_bs, 0) << c.what;  // nothing written
    }
    // A frame of a metre of paper is still drawn.
    lucetra::lq_frame(0, 0, 1000, 1000, {.scale = 1.0});
    EXPECT_EQ(layout().nfrm, 1);
    lucetra::lq_exit();
  });
  const std::string ps = child.file("t.ps");
  EXPECT_TRUE(ends_document(ps));
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// Values that the frame's axes or the page cannot take are refused before anything is
// written, with lq_frame's own error naming them: no user object is opened, the tick distances
// stay as they were, and the document renders.
TEST(LayoutFrame, PositionsTickDistancesAndTinyScalesAreRefusedFirst) {
  auto child = test_support::run_layout_child("frame_refused_first", [] {
    start_run();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
      const char* what;
      lucetra::LqFrameArgs args;
      const char* message;
    };
    const Case cases[] = {
        {"d_tl of zero", {.d_tl = 0.0}, "Distance 'd_tl' = 0.E0 mm cannot be drawn on the frame's axes!  Frame skipped."},
        {"negative d_tm", {.d_tm = -1.0}, "Distance 'd_tm' = -1.E0 mm cannot be drawn"},
        {"d_tl below a millionth of the axis", {.d_tl = 1e-300}, "Distance 'd_tl' = 1.E-300 mm"},
        {"infinite d_tm", {.d_tm = inf}, "Distance 'd_tm' = Inf mm"},
        {"xp not a number", {.xp = nan}, "Position 'xp' = NaN mm cannot be drawn!  Frame skipped."},
        {"yp beyond the paper", {.yp = 1e300}, "Position 'yp' = 1.E300 mm cannot be drawn!"},
        {"a scale that leaves no frame", {.scale = 1e-12},
         "'scale' = 1.E-12 makes the frame 1.E-10 mm small, too small to be drawn!  Frame skipped."},
    };
    for (const auto& c : cases) {
      lucetra::LqFrameArgs a = c.args;
      int n = -7;
      a.nfr = &n;
      const auto m = test_support::messages_of([&] { lucetra::lq_frame(0, 0, 100, 100, a); });
      EXPECT_NE(m.others.find(c.message), std::string::npos) << c.what << "\n" << m.others;
      EXPECT_NE(m.others.find("ERROR in LQ_FRAME"), std::string::npos) << c.what << "\n" << m.others;
      EXPECT_EQ(m.others.find("FATAL"), std::string::npos) << c.what << "\n" << m.others;
      EXPECT_EQ(n, -7) << c.what;
      EXPECT_EQ(layout().nfrm, 0) << c.what;
      EXPECT_EQ(layout_drawing().duo_bs, 0) << c.what;
    }
    EXPECT_EQ(layout_drawing().dtl, 25.0);
    EXPECT_EQ(layout_drawing().dtm, 5.0);
    lucetra::lq_frame(0, 0, 100, 100, {.d_tl = 20.0, .d_tm = 4.0});
    EXPECT_EQ(layout().nfrm, 1);
    lucetra::lq_exit();
  });
  EXPECT_TRUE(ends_document(child.file("t.ps")));
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutFrame, AxisLetters) {
  struct Case {
    const char* letters;
    const char* x;
    const char* y;
  };
  const Case cases[] = {
      {"X.x", "X.", "  "},  // the third character is cut off
      {"xY", "x ", "Y "},
      {"Yy", "  ", "Yy"},
      {".x", ".x", "  "},   // a point before a letter of the axis
      {"x.", "x ", "  "},   // a point after it is not taken
      {". x", "x ", "  "},  // nor one that a blank parts from the letter
      {"yxYX", "xX", "yY"},
      {"", "  ", "  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lucetra::detail::axis_letters(c.letters, 'x'), c.x) << c.letters;
    EXPECT_EQ(lucetra::detail::axis_letters(c.letters, 'y'), c.y) << c.letters;
  }
}

TEST(LayoutFrame, AxisLettersAndUnitLabelsOnThePage) {
  auto child = test_support::run_layout_child("frame_axes", [] {
    start_run();
    test_support::LayoutDocument doc("t.ps");
    struct Case {
      const char* axes;
      const char* units;
      std::size_t axes_drawn, labelled, unit_labels;
    };
    const Case cases[] = {
        {"xY", "y", 2, 1, 1},    // x without labels, y with them; the unit on the y axis
        {"X.x", "xY", 1, 1, 1},  // x axes "X.": one labelled axis with the unit; no y axes
        {"  ", "xy", 0, 0, 0},   // blank letters draw no axis
    };
    for (const auto& c : cases) {
      doc.mark();
      lucetra::lq_frame(-1500, -1500, 1500, 1500, {.scale = 0.06, .axes = c.axes, .units = c.units});
      const std::string ps = doc.since();
      EXPECT_EQ(count(ps, " AX"), c.axes_drawn) << c.axes << ps;
      EXPECT_EQ(count(ps, "(-1500)S"), c.labelled) << c.axes;
      EXPECT_EQ(count(ps, "(mm)S"), c.unit_labels) << c.axes;
    }
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutFrame, ASecondFrameAndAReversedWindow) {
  auto child = test_support::run_layout_child("frame_second", [] {
    start_run();
    programs_frame();
    int n = 0;
    lucetra::lq_frame(2000, 0, 1800, 100,
                      {.xp = 220.0, .scale = 0.1, .nfr = &n, .d_tl = 30.0, .clip = 0, .bgcolor = 3});
    EXPECT_EQ(n, 2);
    const auto& s = layout();
    const auto& f = s.fr(2);
    EXPECT_DOUBLE_EQ(f.upx, -10.0);  // given from the larger to the smaller x
    EXPECT_DOUBLE_EQ(f.upy, 10.0);
    EXPECT_EQ(f.xmn, 1800); EXPECT_EQ(f.xmx, 2000);
    EXPECT_EQ(f.bg, 3); EXPECT_EQ(f.clip, 0);
    EXPECT_EQ(layout_drawing().dtl, 30.0);  // remembered for later frames
    EXPECT_EQ(layout_drawing().dtm, 5.0);
    EXPECT_EQ(s.nfos, -12);
    EXPECT_EQ(rtrim(s.sf(-12).nm), "@ frame 2 bottom");
    EXPECT_EQ(rtrim(s.sf(-9).nm), "@ frame 2 right");
    EXPECT_EQ(rtrim(s.sf(-8).nm), "@ frame 1 bottom");
    // The outside frame encloses both windows: x from -1500 to 2000, y from -1500 to 1500.
    EXPECT_DOUBLE_EQ(s.sf(-3).x, -1500 - 3.5);
    EXPECT_DOUBLE_EQ(s.sf(-1).x, 2000 + 3.5);
    EXPECT_DOUBLE_EQ(s.sf(-4).y, -1503);
    EXPECT_EQ(layout_drawing().duo_bs, 1);
    // A surface at the common corner region gets the letters of the frames that hold it.
    test_support::add_component();
    test_support::add_surface({.x = 1900, .y = 50});
    EXPECT_EQ(rtrim(s.sf(1).fl), "B");
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutFrame, FramesStartAgainWithTheNextLayout) {
  auto child = test_support::run_layout_child("frame_next_layout", [] {
    start_run();
    programs_frame();
    lucetra::lq_init({.psout = "t"});
    EXPECT_EQ(layout().nfrm, 0);
    EXPECT_EQ(layout_drawing().duo_bs, 0);
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    programs_frame();
    EXPECT_EQ(test_support::ps_tokens(doc.since()).front(), "{");
    EXPECT_EQ(layout().nfos, -8);
    lucetra::lq_exit();
  });
  const std::string ps = child.file("t.ps");
  EXPECT_NE(ps.find("}/LQudo1 DO LQudo1 XO"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
