// Contour plots: the triangle case table against its rule, the joining of segments into
// polylines, closed and border lines, an analytic field, styles cycled over levels, fills and
// palettes with the colour bar, the messages, and a test page kept as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "qvplot/detail/contour.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/ps_polylines.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using qvplot::detail::ContourSegment;
using qvplot::detail::JoinLimits;
using qvplot::detail::Polyline;
using test_support::joined;

std::vector<Polyline> polylines(const std::vector<std::string>& t) { return test_support::ps_polylines(t); }

// Frame 1: 0..10 by 0..10 on 100 by 100 mm at (20, 20): 100 paper units per user unit,
// user value u at page coordinate 200 + 100 u.
class Contour : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("contour_", "c");
    qvplot::ps_frame(1, 0, 0, 10, 10, {.xbl = 20, .ybl = 20, .xlen = 100, .ylen = 100});
  }
  static double user(double page) { return (page - 200) / 100; }
};

TEST(ContourCases, TableFollowsTheRule) {
  // The points where the level meets a triangle: its vertices on the level and the crossings
  // of the sides whose ends lie on either side. Two points give the segment between them.
  const std::array<std::set<std::string>, 10> segment_of = {{
      {}, {"v1", "v2"}, {"v2", "v3"}, {"v3", "v1"}, {"v1", "x23"}, {"v2", "x31"}, {"v3", "x12"},
      {"x12", "x23"}, {"x23", "x31"}, {"x31", "x12"},
  }};
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) {
        const int got = qvplot::detail::contour_cases[static_cast<std::size_t>(9 * (a + 1) + 3 * (b + 1) + c + 1)];
        ASSERT_GE(got, 0);
        ASSERT_LE(got, 9);
        if (a == 0 && b == 0 && c == 0) {
          EXPECT_EQ(got, 3) << "a triangle on the level takes the side m3-m1";
          continue;
        }
        std::set<std::string> meet;
        if (a == 0) meet.insert("v1");
        if (b == 0) meet.insert("v2");
        if (c == 0) meet.insert("v3");
        if (a * b < 0) meet.insert("x12");
        if (b * c < 0) meet.insert("x23");
        if (c * a < 0) meet.insert("x31");
        const std::set<std::string> want = meet.size() == 2 ? meet : std::set<std::string>{};
        EXPECT_EQ(segment_of[static_cast<std::size_t>(got)], want) << a << " " << b << " " << c;
      }
}

// The joining as the plain passes over all segments do it: one pass appends every segment
// that meets the line's last point in turn; passes repeat until one appends nothing.
std::vector<Polyline> join_by_passes(const std::vector<ContourSegment>& s, const JoinLimits& l) {
  std::vector<bool> used(s.size(), false);
  std::vector<Polyline> out;
  auto near = [&](double x, double y, const std::array<double, 2>& p) {
    return std::fabs(x - p[0]) < l.tx && std::fabs(y - p[1]) < l.ty;
  };
  auto concat = [&](std::size_t k, bool a) {
    used[k] = true;
    Polyline line = a ? Polyline{{s[k].xa, s[k].ya}, {s[k].xb, s[k].yb}} : Polyline{{s[k].xb, s[k].yb}, {s[k].xa, s[k].ya}};
    for (bool more = true; more;) {
      more = false;
      for (std::size_t j = 0; j < s.size(); ++j) {
        if (used[j]) continue;
        if (near(s[j].xa, s[j].ya, line.back())) {
          line.push_back({s[j].xb, s[j].yb});
        } else if (near(s[j].xb, s[j].yb, line.back())) {
          line.push_back({s[j].xa, s[j].ya});
        } else {
          continue;
        }
        used[j] = more = true;
      }
    }
    out.push_back(line);
  };
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (used[k]) continue;
    const bool hit[8] = {std::fabs(s[k].xa - l.x1) < l.tx, std::fabs(s[k].xb - l.x1) < l.tx,
                         std::fabs(s[k].xa - l.xn) < l.tx, std::fabs(s[k].xb - l.xn) < l.tx,
                         std::fabs(s[k].ya - l.y1) < l.ty, std::fabs(s[k].yb - l.y1) < l.ty,
                         std::fabs(s[k].ya - l.yn) < l.ty, std::fabs(s[k].yb - l.yn) < l.ty};
    for (int h = 0; h < 8; ++h)
      if (hit[h]) {
        concat(k, h % 2 == 0);
        break;
      }
  }
  for (std::size_t k = 0; k < s.size(); ++k)
    if (!used[k]) concat(k, true);
  return out;
}

TEST(ContourJoin, SameLinesAsThePlainPasses) {
  // Segments of random walks on a lattice, shuffled, with branch points where several ends
  // meet and ends a hair apart (within and just beyond the tolerance).
  const JoinLimits lim{0, 10, 0, 10, 1e-7, 1e-7};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> step(0, 3), cell(0, 10);
  for (int round = 0; round < 20; ++round) {
    std::vector<ContourSegment> segs;
    for (int walk = 0; walk < 6; ++walk) {
      int x = cell(rng), y = cell(rng);
      for (int k = 0; k < 25; ++k) {
        int d = step(rng), nx = std::clamp(x + (d == 0) - (d == 1), 0, 10), ny = std::clamp(y + (d == 2) - (d == 3), 0, 10);
        if (nx == x && ny == y) continue;
        double jitter = (k % 5 == 0) ? 0.9e-7 : (k % 7 == 0 ? 1e-7 : 0.0);
        segs.push_back({x + jitter, y + 0.0, nx + 0.0, ny - jitter});
        x = nx, y = ny;
      }
    }
    std::shuffle(segs.begin(), segs.end(), rng);
    std::vector<Polyline> got;
    qvplot::detail::join_segments(segs, lim, [&](const Polyline& p) { got.push_back(p); });
    EXPECT_EQ(got, join_by_passes(segs, lim)) << "round " << round;
  }

  // Tolerances of 0: nothing joins, every segment is a line of its own.
  std::vector<ContourSegment> two = {{0, 0, 1, 1}, {1, 1, 2, 2}};
  std::vector<Polyline> got;
  qvplot::detail::join_segments(two, {0, 0, 0, 2, 0, 2e-8}, [&](const Polyline& p) { got.push_back(p); });
  EXPECT_EQ(got.size(), 2u);
  // Ends exactly the tolerance apart do not meet.
  got.clear();
  std::vector<ContourSegment> apart = {{5, 5, 6, 5}, {6 + 0.5, 5, 7, 5}};
  qvplot::detail::join_segments(apart, {0, 10, 0, 10, 0.5, 0.5}, [&](const Polyline& p) { got.push_back(p); });
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(Contour, RaisedCentreGivesOneClosedLine) {
  const std::vector<double> z = {0, 0, 0, 0, 1, 0, 0, 0, 0}, levels = {0.5};
  auto t = tokens([&] { qvplot::ps_contour(1, 3, 3, z, levels); });
  const auto lines = polylines(t);
  ASSERT_EQ(lines.size(), 1u) << joined(t);
  const Polyline& l = lines[0];
  EXPECT_EQ(l.size(), 9u);
  EXPECT_NEAR(l.front()[0], l.back()[0], 0.05);
  EXPECT_NEAR(l.front()[1], l.back()[1], 0.05);
  // Without x and y the grid spans the frame: the centre is (5, 5), the line half way out.
  for (const auto& p : l) {
    EXPECT_GT(user(p[0]), 2.4);
    EXPECT_LT(user(p[0]), 7.6);
    EXPECT_GT(user(p[1]), 2.4);
    EXPECT_LT(user(p[1]), 7.6);
  }
  // Stroked, clipped, between GS and GR.
  EXPECT_EQ(t.front(), "GS");
  EXPECT_EQ(t.back(), "GR");
  EXPECT_NE(joined(t).find("NP RC1 "), std::string::npos);
  EXPECT_NE(joined(t).find(" PL ST GR GR"), std::string::npos);
}

TEST_F(Contour, LevelsAtAndBeyondTheBorderValues) {
  // 4 by 4 with an interior of 1: level 0 runs along the zeroed border, in one line found by
  // the border pass; a level at or above the largest value, or below 0, gives nothing.
  std::vector<double> z(16, 1.0);
  const std::vector<double> x = {0, 1, 2, 3}, y = {0, 2, 4, 6};
  auto t = tokens([&] { qvplot::ps_contour(1, 4, 4, z, std::vector<double>{0.0}, {.x = x, .y = y}); });
  const auto lines = polylines(t);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 13u);  // the 12 outer cell sides
  for (const auto& p : lines[0]) {
    const double ux = user(p[0]), uy = user(p[1]);
    const bool on_border = std::fabs(ux) < 0.01 || std::fabs(ux - 3) < 0.01 || std::fabs(uy) < 0.01 ||
                           std::fabs(uy - 6) < 0.01;
    EXPECT_TRUE(on_border) << ux << " " << uy;
  }
  for (double level : {1.0, 1.5, -0.5}) {
    t = tokens([&] { qvplot::ps_contour(1, 4, 4, z, std::vector<double>{level}, {.fills = std::vector<int>{3}}); });
    EXPECT_EQ(joined(t), "GS GR") << level;  // no segment, no fill
  }
  // Negative and undefined values count as the package's tiny value: the same as a grid of zeros.
  z = {0, 0, 0, 0, 0, -5, std::nan(""), 0, 0, 0.3, 0.3, 0, 0, 0, 0, 0};
  EXPECT_EQ(polylines(tokens([&] { qvplot::ps_contour(1, 4, 4, z, std::vector<double>{0.1}); })).size(), 1u);
}

// Values and coordinates whose products overflow: the crossings are those of the same grid
// at ordinary scale, in a frame scaled alike, and nothing is refused.
TEST_F(Contour, LargeValuesCrossAsOrdinaryOnes) {
  qvplot::ps_frame(2, -1e30, -1e30, 1e30, 1e30, {.xbl = 20, .ybl = 20, .xlen = 100, .ylen = 100});
  qvplot::ps_frame(3, -1, -1, 1, 1, {.xbl = 20, .ybl = 20, .xlen = 100, .ylen = 100});
  const std::vector<double> big = {0, 0, 0, 0, 1e300, 0, 0, 0, 0}, small = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  const std::vector<double> xbig = {-1e30, 0, 1e30}, xsmall = {-1, 0, 1};
  std::vector<std::string> t;
  auto m = test_support::messages_of([&] {
    t = tokens([&] { qvplot::ps_contour(2, 3, 3, big, std::vector<double>{0.5e300}, {.x = xbig, .y = xbig}); });
  });
  EXPECT_EQ(m.others, "");
  const auto lines = polylines(t);
  ASSERT_EQ(lines.size(), 1u) << joined(t);
  EXPECT_EQ(lines, polylines(tokens([&] {
              qvplot::ps_contour(3, 3, 3, small, std::vector<double>{0.5}, {.x = xsmall, .y = xsmall});
            })));
}

TEST_F(Contour, AnalyticFieldGivesCircles) {
  // 100 - (x^2 + y^2) on a 161 by 161 grid over -10..10: level L is the circle of radius
  // sqrt(100 - L). The frame maps 20 user units onto 1000 paper units.
  qvplot::ps_frame(2, -10, -10, 10, 10, {.xbl = 20, .ybl = 20, .xlen = 100, .ylen = 100});
  const int n = 161;
  std::vector<double> z(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = -10 + 20.0 * i / (n - 1), y = -10 + 20.0 * j / (n - 1);
      z[static_cast<std::size_t>(i + n * j)] = 100 - (x * x + y * y);
    }
  for (double level : {10.0, 40.0, 75.0, 96.0}) {
    const auto lines = polylines(tokens([&] { qvplot::ps_contour(2, n, n, z, std::vector<double>{level}); }));
    ASSERT_EQ(lines.size(), 1u) << level;
    const double r = std::sqrt(100 - level);
    const auto& l = lines[0];
    EXPECT_GT(l.size(), 20u);
    for (const auto& p : l) {
      const double ux = (p[0] - 200) / 50 - 10, uy = (p[1] - 200) / 50 - 10;
      // Linear interpolation of a quadratic over cells of 0.125: well below 0.01.
      EXPECT_NEAR(std::hypot(ux, uy), r, 0.01) << level;
    }
    EXPECT_NEAR(l.front()[0], l.back()[0], 0.5);
    EXPECT_NEAR(l.front()[1], l.back()[1], 0.5);
  }
}

TEST_F(Contour, StylesCycleOverLevels) {
  // Five nested levels; three colours give 1, 2, 3, 1, 2, two widths 0.1, 0.5, ...
  std::vector<double> z(49, 0.0);
  for (int j = 1; j < 6; ++j)
    for (int i = 1; i < 6; ++i) z[static_cast<std::size_t>(i + 7 * j)] = 10 - std::max(std::abs(i - 3), std::abs(j - 3)) * 2.5;
  const std::vector<double> levels = {1, 2, 3, 4, 6};
  const std::vector<int> colors = {1, 2, 3};
  const std::vector<double> widths = {0.1, 0.5};
  auto t = tokens([&] { qvplot::ps_contour(1, 7, 7, z, levels, {.colors = colors, .widths = widths}); });
  std::vector<std::string> sc, lw;
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i] == "SC") sc.push_back(t[i - 1]);
    if (t[i] == "LW") lw.push_back(t[i - 1]);
  }
  EXPECT_EQ(sc, (std::vector<std::string>{"1", "2", "3", "1", "2"}));
  EXPECT_EQ(lw, (std::vector<std::string>{"1.", "5.", "1.", "5.", "1."}));
  EXPECT_EQ(polylines(t).size(), 5u);
}

TEST_F(Contour, FillsAndPalettes) {
  const std::vector<double> z = {0, 0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 4, 8, 4, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0, 0};
  // Fill colours: level k filled with fills(k mod 2); the lines are not stroked.
  const std::vector<int> fills = {5, 6};
  auto ft = tokens([&] { qvplot::ps_contour(1, 5, 5, z, std::vector<double>{1, 5, 6}, {.fills = fills}); });
  std::string s = joined(ft);
  EXPECT_EQ(s.find(" ST"), std::string::npos) << s;
  EXPECT_NE(s.find("GS 5 SC eofill GR GR"), std::string::npos) << s;
  EXPECT_NE(s.find("GS 6 SC eofill GR GR"), std::string::npos) << s;
  EXPECT_NE(s.find("NP RC1 200. 200. XL"), std::string::npos) << s;  // s opens the level's path
  EXPECT_EQ(std::count(ft.begin(), ft.end(), "NP"), 3) << s;      // one path per level

  // Palette 1 with two levels: one new colour (dark blue), the area above the last level in
  // colour 0, and a colour bar of one band with its outline and axis.
  std::array<double, 3> before{};
  const int next = qvplot::set_color(std::array<double, 3>{0.1, 0.2, 0.3});
  qvplot::set_color(std::nullopt, next, 0);  // the first free entry again
  auto t = tokens([&] { qvplot::ps_contour(1, 5, 5, z, std::vector<double>{1, 5}, {.ptype = 1, .bar = 5}); });
  s = joined(t);
  qvplot::get_color(before, next);
  EXPECT_DOUBLE_EQ(before[0], 0.0);
  EXPECT_DOUBLE_EQ(before[1], 0.0);
  EXPECT_DOUBLE_EQ(before[2], 0.5);
  const std::string idx = std::to_string(next);
  EXPECT_NE(s.find("GS " + idx + " SC eofill GR GR"), std::string::npos) << s;
  EXPECT_NE(s.find("GS 0 SC eofill GR GR"), std::string::npos) << s;
  EXPECT_NE(s.find(idx + " SC FI"), std::string::npos) << s;        // the band
  EXPECT_NE(std::count(t.begin(), t.end(), "AX"), 0) << s;           // the axis
  // Type 2 defines its own colours; a bar without a palette draws nothing.
  tokens([&] { qvplot::ps_contour(1, 5, 5, z, std::vector<double>{1, 3, 5}, {.ptype = 2}); });
  std::array<double, 3> rgb{};
  qvplot::get_color(rgb, next + 2);
  EXPECT_NEAR(rgb[0], 1.0, 1e-12);  // 255/320 + 0.3 clamped
  EXPECT_NEAR(rgb[1], 127 / 128.0, 1e-12);
  EXPECT_NEAR(rgb[2], 0.0, 1e-12);
  s = joined(tokens([&] { qvplot::ps_contour(1, 5, 5, z, std::vector<double>{1, 5}, {.bar = 5}); }));
  EXPECT_EQ(s.find("AX"), std::string::npos) << s;
}

// Each filled level's path is a figure begun with s and ended with its fill: after the plot no
// figure of it is open, so that the next end letter finds the caller's figure, or none with its
// error; the document's end has none to end.
TEST_F(Contour, FilledLevelsLeaveNoFigureOpen) {
  const std::vector<double> z = {0, 0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 4, 8, 4, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0, 0};
  const std::vector<double> levels = {1, 5, 6};
  const std::vector<int> fills = {5, 6};
  const qvplot::PsContourArgs filled[] = {{.fills = fills}, {.ptype = 1, .bar = 5}};
  // The caller's figure is a plain path: the plot's paths cannot be drawn inside a connected one.
  static const std::array<std::array<double, 2>, 2> pts = {{{1, 1}, {2, 1}}};
  const auto begin = [] { qvplot::ps_plot(1, 2, {.xy = pts, .mode = "s"}); };
  const auto end = [] { qvplot::ps_plot(1, 2, {.xy = pts, .mode = "e"}); };
  begin();
  const std::string plain_end = joined(tokens(end));
  for (const auto& a : filled) {
    tokens([&] { qvplot::ps_contour(1, 5, 5, z, levels, a); });
    EXPECT_TRUE(test_support::plot_state().open_figures.empty());
    std::vector<std::string> t;
    const auto m = test_support::messages_of([&] { t = tokens(end); });
    EXPECT_EQ(joined(t), "");
    EXPECT_NE(m.others.find("No figure is open to be ended!"), std::string::npos) << m.others;

    begin();
    tokens([&] { qvplot::ps_contour(1, 5, 5, z, levels, a); });
    EXPECT_EQ(joined(tokens(end)), plain_end) << "the caller's figure ends as without the plot between";
  }
}

// A colour bar whose width cannot be drawn is left out with the error that names it; the
// contour itself is drawn.
TEST_F(Contour, BarWidthThePageCannotHoldLosesTheBar) {
  const std::vector<double> z = {0, 0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 4, 8, 4, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    double bar;
    const char* error;
  };
  const Case cases[] = {
      {"not a number", std::numeric_limits<double>::quiet_NaN(), "Parameter bar is not a finite number!"},
      {"infinite", std::numeric_limits<double>::infinity(), "Parameter bar is not a finite number!"},
      {"tiny", 1e-300, "Parameter bar is too small to be drawn!"},
      {"beyond the page", 1e300, "Parameter bar is too large to be written on the page!"},
  };
  for (const auto& c : cases) {
    std::string s;
    const auto m = test_support::messages_of([&] {
      const std::vector<double> levels{1, 5};
      s = joined(tokens([&] { qvplot::ps_contour(1, 5, 5, z, levels, {.ptype = 1, .bar = c.bar}); }));
    });
    EXPECT_NE(m.others.find(std::string(c.error) + "  No colour bar drawn."), std::string::npos) << c.what << m.others;
    EXPECT_NE(s.find("eofill"), std::string::npos) << c.what;
    EXPECT_EQ(s.find("AX"), std::string::npos) << c.what;
  }
}

TEST_F(Contour, NothingToDrawIsSaid) {
  const std::vector<double> z(9, 1.0);
  auto m = test_support::messages_of([&] {
    EXPECT_EQ(joined(tokens([&] { qvplot::ps_contour(1, 3, 3, z, std::vector<double>{0.5}, {.ptype = 1}); })), "");
    EXPECT_EQ(joined(tokens([&] { qvplot::ps_contour(1, 1, 9, z, std::vector<double>{0.5}); })), "");
    EXPECT_EQ(joined(tokens([&] { qvplot::ps_contour(-1, 3, 3, z, std::vector<double>{0.5}); })), "");
  });
  EXPECT_NE(m.others.find("A color palette needs at least two contour levels!  Nothing is drawn."), std::string::npos)
      << m.others;
  EXPECT_NE(m.others.find("Grid of nx = 1, ny = 9 points has no cell!  Nothing is drawn."), std::string::npos)
      << m.others;
}

TEST(ContourAlone, FatalChecks) {
  struct Case {
    const char* what;
    int frame, ptype;
    std::size_t values;
    const char* message;
  };
  const Case cases[] = {
      {"unknown palette", 1, 3, 9, "There is no color palette of type '3'!"},
      {"frame not set up", 3, 0, 9, "A frame #3 has not yet been set up!"},
      {"frame beyond the table", 40, 0, 9, "A frame #40 has not yet been set up!"},
      {"grid too small", 1, 0, 8, "Array of grid values holds fewer than 9 values!"},
  };
  test_support::fresh_dir("contour_fatal");
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          qvplot::ps_init({.fileout = "contour_fatal/f"});
          qvplot::ps_frame(1, 0, 0, 10, 5);
          const std::vector<double> z(c.values, 1.0);
          qvplot::ps_contour(c.frame, 3, 3, z, std::vector<double>{0.5, 0.7}, {.ptype = c.ptype});
        },
        testing::ExitedWithCode(3), c.message)
        << c.what;
    EXPECT_RENDERS("contour_fatal/f.ps");
  }
}

// A page of contours, stroked, filled and with a palette and its colour bar, kept as a PNG
// under the build folder for a person to look at.
TEST(ContourAlone, TestPage) {
  using namespace qvplot;
  test_support::fresh_dir("contour_page");
  ps_init({.fileout = "contour_page/page"});
  const int n = 81;
  std::vector<double> z(n * n), x(n), y(n);
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] = -3 + 6.0 * i / (n - 1);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double u = x[static_cast<std::size_t>(i)], v = y[static_cast<std::size_t>(j)];
      z[static_cast<std::size_t>(i + n * j)] =
          3 * std::exp(-((u - 1) * (u - 1) + v * v)) + 2 * std::exp(-((u + 1.2) * (u + 1.2) + (v - 1) * (v - 1)) * 2);
    }
  const std::vector<double> levels = {0.25, 0.5, 0.75, 1, 1.5, 2, 2.5};
  const std::vector<int> colors = {4, 2, 3};
  const std::vector<double> widths = {0.2, 0.5};
  ps_frame(1, -3, -3, 3, 3, {.xbl = 20, .ybl = 110, .xlen = 80, .ylen = 80, .axes = "XxYy"});
  ps_contour(1, n, n, z, levels, {.x = x, .y = y, .colors = colors, .widths = widths});
  ps_frame(2, -3, -3, 3, 3, {.xbl = 130, .ybl = 110, .xlen = 80, .ylen = 80, .axes = "XxYy"});
  const std::vector<int> fills = {7, 12, 10, 5, 8};
  ps_contour(2, n, n, z, levels, {.x = x, .y = y, .fills = fills});
  ps_contour(2, n, n, z, levels, {.x = x, .y = y});
  ps_frame(3, -3, -3, 3, 3, {.xbl = 20, .ybl = 15, .xlen = 80, .ylen = 80, .axes = "XxYy"});
  ps_contour(3, n, n, z, levels, {.x = x, .y = y, .ptype = 1, .bar = 6});
  ps_frame(4, -3, -3, 3, 3, {.xbl = 130, .ybl = 15, .xlen = 80, .ylen = 80, .axes = "XxYy"});
  ps_contour(4, n, n, z, levels, {.x = x, .y = y, .ptype = 2, .bar = 6});
  ps_exit();
  EXPECT_RENDERS("contour_page/page.ps");
  auto png = test_support::render_png("contour_page/page.ps", "contour_page/page.png");
  EXPECT_EQ(png.status, 0) << png.err;
}

}  // namespace
