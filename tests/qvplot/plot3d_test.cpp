// 3-D frames and stacked-profile plots: quadrants and residual angles, the box outline and
// clip procedures, the enlarged record, range tests; thinning and its notes, hidden parts,
// masks, level stretches, the cut face, the single middle row, the fatal checks, and a test
// page kept as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/ps_capture.hpp"
#include "tests/support/ps_polylines.hpp"

namespace {

using test_support::joined;
using test_support::ps_polylines;
using test_support::tokens_of;

constexpr double pi = std::numbers::pi;

// The default 3-D placement of the initial paper: front face 150 by 70 mm at (105, 30),
// depth 100 mm; 10 paper units per mm.
class Frame3d : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override { open_document("frame3d_", "f"); }
};

TEST_F(Frame3d, QuadrantsAndResidualAngles) {
  struct Case {
    double angle;
    int q;
    double r;
    double xbeg, xend, zcut, zend;  // horizontal range and depth values for x 0..10, y 0..5, cut 0.2
  };
  const Case cases[] = {
      {pi / 6, 0, pi / 6, 0, 10, 1, 5},          {pi / 3, 1, 11 * pi / 6, 5, 0, 2, 10},
      {2 * pi, 0, 0, 0, 10, 1, 5},               {pi, 2, 0, 10, 0, 4, 0},
      {-pi / 2, 3, 0, 0, 5, 8, 0},               {pi / 4, 1, 7 * pi / 4, 5, 0, 2, 10},
      {-pi / 6, 0, 11 * pi / 6, 0, 10, 1, 5},
  };
  for (const auto& c : cases) {
    qvplot::ps_init();  // a new page
    qvplot::ps_frame3d(1, 0, 10, 0, 5, 0, 2, {.angle = c.angle, .cut = 0.2});
    const auto& f = qvplot::fr(1);
    EXPECT_EQ(f.quadrant, c.q) << c.angle;
    EXPECT_NEAR(f.dangle, c.r, 1e-12) << c.angle;
    EXPECT_DOUBLE_EQ(f.xbeg, c.xbeg) << c.angle;
    EXPECT_DOUBLE_EQ(f.xend, c.xend) << c.angle;
    EXPECT_NEAR(f.zcut, c.zcut, 1e-12) << c.angle;
    EXPECT_DOUBLE_EQ(f.zend, c.zend) << c.angle;
    EXPECT_NEAR(f.dxoff, 1000 * std::sin(c.r), 1e-9) << c.angle;
    EXPECT_NEAR(f.dyoff, 1000 * std::cos(c.r), 1e-9) << c.angle;
    EXPECT_DOUBLE_EQ(f.cut, 0.2);
  }
}

TEST_F(Frame3d, OutlineClipBackgroundAndRecord) {
  auto t = tokens([] { qvplot::ps_frame3d(3, 0, 10, 0, 5, 0, 2, {.bgcolor = 5}); });
  EXPECT_EQ(joined(t), tokens_of("/RC3{1050. 300. 1500. 700. RC}BD /sp3 0. 0. SP/my 0. def "
                                 "/HX{1050. 300. M 1500. D 0. RL 700. D 0. X RL -500. 866.03 RL X neg 0. RL 0. "
                                 "X neg RL CL}BD /RC3{newpath HX C newpath}BD NP HX 5 SC FI"));
  const auto& f = qvplot::fr(3);
  EXPECT_DOUBLE_EQ(f.x0, 550);
  EXPECT_DOUBLE_EQ(f.y0, 300);
  EXPECT_DOUBLE_EQ(f.width, 2000);
  EXPECT_NEAR(f.height, 700 + 866.0254037844386, 1e-9);
  EXPECT_DOUBLE_EQ(f.depth, 1000);
  EXPECT_DOUBLE_EQ(f.xsc, 150);
  EXPECT_DOUBLE_EQ(f.ysc, 350);
  // User 0 (h1) now lies at the enlarged origin, dx left of the front face.
  EXPECT_NEAR(f.x0 + qvplot::u2p(3, 0.0), 1050 - 500, 1e-9);
  // The axes of the box are drawn by ps_axis with the 3-D letters.
  t = tokens([] { qvplot::ps_frame3d(4, 0, 10, 0, 5, 1, 100, {.logz = 1, .axes = "XYZ"}); });
  EXPECT_EQ(std::count(t.begin(), t.end(), "AX"), 3);
}

// Two clipped 3-D frames on one page: the later one has an outline of its own, so that the
// clip of the earlier one keeps the earlier outline; the next page gives HX to its first one.
TEST_F(Frame3d, EachFrameClipsToItsOwnOutline) {
  const std::vector<double> z(9, 1.0);
  qvplot::ps_init();
  const auto has = [](const std::string& t, const std::string& part) {
    return t.find(tokens_of(part)) != std::string::npos;
  };
  std::string t = joined(tokens([] { qvplot::ps_frame3d(2, 0, 10, 0, 5, 0, 2, {.xbl = 20, .xlen = 60, .clip = 1}); }));
  EXPECT_TRUE(has(t, "/HX{200. 300. M ")) << t;
  EXPECT_TRUE(has(t, "/RC2{newpath HX C newpath}BD")) << t;
  t = joined(tokens([] { qvplot::ps_frame3d(5, 0, 10, 0, 5, 0, 2, {.xbl = 120, .xlen = 60, .clip = 1, .bgcolor = 4}); }));
  EXPECT_FALSE(has(t, "/HX{")) << t;  // frame 2 keeps its outline
  EXPECT_TRUE(has(t, "/HX5{1200. 300. M ")) << t;
  EXPECT_TRUE(has(t, "/RC5{newpath HX5 C newpath}BD NP HX5 4 SC FI")) << t;
  // The earlier frame is drawn after the later one was set up, clipped to its own outline.
  t = joined(tokens([&] { qvplot::ps_plot3d(2, 3, 3, z); }));
  EXPECT_TRUE(has(t, "RC2")) << t;
  // Set up again on the same page, frame 2 keeps HX.
  t = joined(tokens([] { qvplot::ps_frame3d(2, 0, 10, 0, 5, 0, 2, {.xbl = 20, .xlen = 60, .clip = 1}); }));
  EXPECT_TRUE(has(t, "/RC2{newpath HX C newpath}BD")) << t;
  qvplot::ps_init();
  t = joined(tokens([] { qvplot::ps_frame3d(5, 0, 10, 0, 5, 0, 2, {.clip = 1}); }));
  EXPECT_TRUE(has(t, "/RC5{newpath HX C newpath}BD")) << t;
}

TEST_F(Frame3d, RangeTestsDisableTheFrame) {
  auto m = test_support::messages_of([&] {
    EXPECT_EQ(joined(tokens([] { qvplot::ps_frame3d(1, 0, 10, 0, 5, 2, 2); })), "");
    EXPECT_EQ(joined(tokens([] { qvplot::ps_frame3d(1, 0, 10, 0, 5, 0, 2); })), "");
    EXPECT_EQ(joined(tokens([] { qvplot::ps_frame3d(2, 0, 10, 1, 1, -1, 2, {.logz = 1}); })), "");
  });
  EXPECT_NE(m.others.find("Begin and end values in Z are equal!"), std::string::npos) << m.others;
  EXPECT_NE(m.others.find("Begin and end values in Y are equal!"), std::string::npos) << m.others;
  EXPECT_NE(m.others.find("Non-positive Z value in log scale!"), std::string::npos) << m.others;
  EXPECT_EQ(std::count(m.others.begin(), m.others.end(), '!'), 3) << m.others;  // the second call: a note only
  const std::string note = "     The entire plot of frame 1 is skipped.";
  EXPECT_NE(m.notes.find(note + "\n" + note), std::string::npos) << m.notes;
  EXPECT_LT(qvplot::fr(1).clip, 0);
  EXPECT_LT(qvplot::fr(2).clip, 0);
  // A disabled frame draws nothing.
  const std::vector<double> z(4, 1.0);
  EXPECT_EQ(joined(tokens([&] { qvplot::ps_plot3d(1, 2, 2, z); })), "");
}

// Frame 1: x 0..10, y 0..10, z 0..100 on the default front face with a depth of 10 mm:
// dx = 50, dy = 86.6 paper units; 150 paper units per x unit, 7 per z unit.
class Plot3d : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("plot3d_", "p");
    qvplot::ps_frame3d(1, 0, 10, 0, 10, 0, 100, {.depth = 10});
  }
  static double page_y(double z) { return 300 + 7 * z; }
};

TEST_F(Plot3d, HiddenPartsLevelStretchesAndUnderside) {
  // Two rows of 11: the front one high, with a level stretch; the back one low and hidden
  // behind it but for the points left of the front row's third.
  const std::vector<double> front = {10, 20, 50, 50, 50, 50, 50, 30, 40, 45, 60};
  std::vector<double> z = front;
  z.resize(22, 0.0);
  const double ddy = 100 * std::cos(pi / 6) / 7;  // the lift of one row, z units
  auto t = tokens([&] { qvplot::ps_plot3d(1, 11, 2, z, {.c1 = 1, .c2 = 2}); });
  const auto lines = ps_polylines(t);
  ASSERT_EQ(lines.size(), 4u) << joined(t);
  // Front row: the level stretch keeps its first and last point.
  ASSERT_EQ(lines[0].size(), 8u);
  EXPECT_NEAR(lines[0][2][1], page_y(50), 0.02);
  EXPECT_NEAR(lines[0][3][1], page_y(50), 0.02);
  EXPECT_NEAR(lines[0][3][0] - lines[0][2][0], 4 * 150, 0.02);
  EXPECT_NEAR(lines[0][0][0], 1050, 0.02);
  // Back row, upper side: its first point (left of the front row, one row's depth to the
  // left) and the second, above the front row's 10; the rest lies below the horizon.
  ASSERT_EQ(lines[1].size(), 2u);
  EXPECT_NEAR(lines[1][0][0], 1050 - 50, 0.02);
  EXPECT_NEAR(lines[1][0][1], page_y(ddy), 0.02);
  // Underside pass: the front row is not repeated; of the back row the first point and
  // the stretch from the third point on, below the front row's values there.
  ASSERT_EQ(lines[2].size(), 1u);
  ASSERT_EQ(lines[3].size(), 2u);
  EXPECT_NEAR(lines[3][0][0], 1050 + 2 * 150 - 50, 0.02);
  EXPECT_NEAR(lines[3][1][0], 1050 + 10 * 150 - 50, 0.02);
  const std::string s = joined(t);
  EXPECT_LT(s.find("1 SC"), s.find("2 SC"));
  EXPECT_EQ(t.front(), "GS");
  EXPECT_EQ(t.back(), "GR");
  // Only c1 = -1: nothing but GS and GR.
  EXPECT_EQ(joined(tokens([&] { qvplot::ps_plot3d(1, 11, 2, z, {.c1 = -1}); })), "GS GR");
}

TEST_F(Plot3d, RowsFollowTheQuadrant) {
  // z(i, j) = 10 i + j on 3 by 4 points: the front row and its order along the page.
  std::vector<double> z(12);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) z[static_cast<std::size_t>(i - 1 + 3 * (j - 1))] = 10 * i + j;
  struct Case {
    double angle;
    std::vector<double> front;
  };
  const Case cases[] = {
      {pi / 6, {11, 21, 31}},          // x to the right, y into the depth
      {pi / 3, {14, 13, 12, 11}},      // y from y2 to y1, x into the depth
      {pi, {34, 24, 14}},              // x from x2 to x1, y from y2 into the depth
      {-pi / 2, {31, 32, 33, 34}},     // y to the right, x from x2 into the depth
  };
  for (const auto& c : cases) {
    qvplot::ps_init();
    qvplot::ps_frame3d(2, 0, 10, 0, 10, 0, 100, {.depth = 10, .angle = c.angle});
    const auto lines = ps_polylines(tokens([&] { qvplot::ps_plot3d(2, 3, 4, z); }));
    ASSERT_FALSE(lines.empty()) << c.angle;
    ASSERT_EQ(lines[0].size(), c.front.size()) << c.angle;
    for (std::size_t t = 0; t < c.front.size(); ++t) EXPECT_NEAR(lines[0][t][1], page_y(c.front[t]), 0.02) << c.angle;
  }
}

TEST_F(Plot3d, MaskSplitsARowAndKeepsTheHorizon) {
  std::vector<double> z(22, 0.0);
  for (int i = 0; i < 11; ++i) z[static_cast<std::size_t>(i)] = 50 + i;
  std::vector<unsigned char> mask(22, 1);
  mask[5] = 0;
  const auto lines = ps_polylines(tokens([&] { qvplot::ps_plot3d(1, 11, 2, z, {.mask = mask}); }));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 5u);
  EXPECT_EQ(lines[1].size(), 5u);
  // Behind the gap nothing hides the back row's seventh point.
  EXPECT_EQ(lines[2].size(), 1u);
  EXPECT_EQ(lines[3].size(), 1u);
  EXPECT_NEAR(lines[3][0][0], 1050 + 6 * 150 - 50, 0.02);
  // Values that are not numbers are left out like masked ones.
  z[5] = std::nan("");
  EXPECT_EQ(ps_polylines(tokens([&] { qvplot::ps_plot3d(1, 11, 2, z); })).size(), 4u);
  // So is a value whose place on the page cannot be written, with one error for the call.
  z[5] = 1e300;
  z[16] = -1e300;
  std::vector<std::string> t;
  const auto m = test_support::messages_of([&] { t = tokens([&] { qvplot::ps_plot3d(1, 11, 2, z); }); });
  EXPECT_EQ(ps_polylines(t), ps_polylines(tokens([&] { qvplot::ps_plot3d(1, 11, 2, z, {.mask = mask}); })));
  EXPECT_NE(m.others.find("Parameter z holds values too large to be written on the page!"), std::string::npos);
  EXPECT_EQ(m.others.find("Parameter z holds values too large to be written on the page!  They are left out."),
            m.others.rfind("Parameter z holds"))
      << m.others;
  EXPECT_NE(m.others.find("ERROR in PS_PLOT3D"), std::string::npos) << m.others;
}

TEST_F(Plot3d, CutFaceAndMiddleRow) {
  // 11 rows, cut 0.5: the first drawn row is 6, its face down to the moved base filled grey.
  std::vector<double> z(5 * 11, 10.0);
  const double ddy = 100 * std::cos(pi / 6) / 7 / 10;
  auto t = tokens([&] { qvplot::ps_plot3d(1, 5, 11, z, {.cut = 0.5}); });
  auto lines = ps_polylines(t);
  ASSERT_EQ(lines.size(), 7u) << joined(t);
  EXPECT_NEAR(lines[0][0][1], page_y(10 + 5 * ddy), 0.02);
  ASSERT_EQ(lines[1].size(), 4u);  // the face: the row's two points and two on the base
  EXPECT_NEAR(lines[1][2][1], page_y(5 * ddy), 0.02);
  EXPECT_NEAR(lines[1][3][1], page_y(5 * ddy), 0.02);
  EXPECT_NEAR(lines[1][3][0], lines[1][0][0], 0.02);
  const std::string s = joined(t);
  EXPECT_NE(s.find("GS 14 SC FI GR"), std::string::npos) << s;
  EXPECT_EQ(s.find("14 SC", s.find("14 SC") + 1), std::string::npos) << s;

  // py = 1: only the middle grid row (6 of 10), at its place in the depth.
  std::vector<double> rows(5 * 10);
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 5; ++i) rows[static_cast<std::size_t>(i + 5 * j)] = j + 1;
  const double d9 = 100 * std::cos(pi / 6) / 7 / 9;
  lines = ps_polylines(tokens([&] { qvplot::ps_plot3d(1, 5, 10, rows, {.py = 1}); }));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0][0][1], page_y(6 + 5 * d9), 0.02);
  EXPECT_NEAR(lines[0][0][0], 1050 - 5 * 50 / 9.0, 0.02);
}

TEST_F(Plot3d, ThinningNotesAndSmallGrids) {
  std::vector<double> z(300 * 300);
  for (int j = 0; j < 300; ++j)
    for (int i = 0; i < 300; ++i) z[static_cast<std::size_t>(i + 300 * j)] = 50 + 20 * std::sin(i * 0.05) * std::cos(j * 0.04);
  std::vector<std::string> t;
  auto m = test_support::messages_of([&] {
    t = tokens([&] { qvplot::ps_plot3d(1, 300, 300, z); });
    EXPECT_EQ(joined(tokens([&] { qvplot::ps_plot3d(1, 1, 300, z); })), "");
  });
  EXPECT_NE(m.notes.find("\n PS_PLOT3D:  Number of data points:  nx = 300, ny = 300,  stride:  sx = 2, sy = 2\n"
                         " PS_PLOT3D:  Number of plot points:  px = 150, py = 150"),
            std::string::npos)
      << m.notes;
  EXPECT_NE(m.others.find("Grid of nx = 1, ny = 300 points: at least two are needed along each axis!  Nothing is drawn."),
            std::string::npos)
      << m.others;
  for (const auto& line : ps_polylines(t)) EXPECT_LE(line.size(), 150u);
}

TEST(Plot3dAlone, FatalChecks) {
  struct Case {
    const char* what;
    int frame;
    double cut;
    const char* message;
  };
  const Case cases[] = {
      {"cut 1 in the plot", 1, 1.0, "Argument cut = 1\\.!  It should be 0\\. <= cut < 1\\."},
      {"negative cut in the plot", 1, -0.5, "Argument cut = -0\\.5!  It should be 0\\. <= cut < 1\\."},
      {"plain frame", 2, 0.0, "A 3d-frame #2 has not yet been set up!"},
      {"frame beyond the table", 30, 0.0, "A 3d-frame #30 has not yet been set up!"},
  };
  test_support::fresh_dir("plot3d_fatal");
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          qvplot::ps_init({.fileout = "plot3d_fatal/f"});
          qvplot::ps_frame3d(1, 0, 10, 0, 5, 0, 2);
          qvplot::ps_frame(2, 0, 0, 10, 5);
          const std::vector<double> z(4, 1.0);
          qvplot::ps_plot3d(c.frame, 2, 2, z, {.cut = c.cut});
        },
        testing::ExitedWithCode(3), c.message)
        << c.what;
    const std::string ps = test_support::read_file("plot3d_fatal/f.ps");
    // Every fatal message ends the open document, a direct one of the checks too.
    EXPECT_NE(ps.find("%%Trailer"), std::string::npos) << c.what;
    EXPECT_RENDERS("plot3d_fatal/f.ps");
  }
  // The frame's own cut is tested when it is set up.
  EXPECT_EXIT(
      {
        qvplot::ps_init({.fileout = "plot3d_fatal/g"});
        qvplot::ps_frame3d(1, 0, 10, 0, 5, 0, 2, {.cut = 1.0});
      },
      testing::ExitedWithCode(3), "Argument cut = 1\\.!  It should be 0\\. <= cut < 1\\.");
  EXPECT_NE(test_support::read_file("plot3d_fatal/g.ps").find("%%Trailer"), std::string::npos);
  EXPECT_RENDERS("plot3d_fatal/g.ps");
}

TEST(Plot3dAlone, BeforeAnyDocument) {
  // Children that run this test alone, so that no ps_init has run in their process: the
  // profile plot is fatal, the frame opens a default document.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<double> z(4, 1.0);
  EXPECT_EXIT(qvplot::ps_plot3d(1, 2, 2, z), testing::ExitedWithCode(3), "Call of PS_INIT is missing!");
  test_support::ChildSetup setup{test_support::fresh_dir("frame3d_first"), test_support::fresh_dir("frame3d_first_home")};
  test_support::in_fresh_process(
      setup,
      [&] {
        qvplot::ps_frame3d(1, 0, 10, 0, 5, 0, 2, {.axes = "XYZ"});
        qvplot::ps_plot3d(1, 2, 2, z);
        qvplot::ps_exit();
      },
      "Call of PS_INIT is missing!  A default call is performed automatically.");
  EXPECT_RENDERS(setup.dir + "/plot3d_test.ps");
  EXPECT_NE(test_support::read_file(setup.dir + "/plot3d_test.ps").find("/HX{"), std::string::npos);
  GTEST_FLAG_SET(death_test_style, "fast");
}

// A page with two profile plots, one with both sides and a cut, kept as a PNG under the
// build folder for a person to look at.
TEST(Plot3dAlone, TestPage) {
  using namespace qvplot;
  test_support::fresh_dir("plot3d_page");
  ps_init({.fileout = "plot3d_page/page"});
  const int n = 121;
  std::vector<double> z(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = -6 + 12.0 * i / (n - 1), y = -6 + 12.0 * j / (n - 1), r = std::hypot(x, y) + 1e-9;
      z[static_cast<std::size_t>(i + n * j)] = std::sin(2 * r) / r;
    }
  ps_frame3d(1, -6, 6, -6, 6, -0.5, 2, {.xbl = 50, .ybl = 30, .xlen = 85, .depth = 50, .zlen = 60, .bgcolor = 15,
                                        .axes = "XYZB"});
  ps_plot3d(1, n, n, z, {.c1 = 4, .c2 = 2, .lw = 0.2, .px = 61});
  ps_frame3d(2, -6, 6, -6, 6, -0.5, 2, {.xbl = 165, .ybl = 30, .xlen = 85, .depth = 50, .zlen = 60,
                                        .angle = pi / 3, .cut = 0.4, .axes = "XYZ"});
  ps_plot3d(2, n, n, z, {.lw = 0.2, .px = 61});
  ps_exit();
  EXPECT_RENDERS("plot3d_page/page.ps");
  auto png = test_support::render_png("plot3d_page/page.ps", "plot3d_page/page.png");
  EXPECT_EQ(png.status, 0) << png.err;
}

}  // namespace
