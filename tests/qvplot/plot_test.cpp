// Curve plots: polylines, reversed points, blocks and pieces of the moves, smoothing
// splines, closed, filled and stroked curves, symbols, path modes, logarithmic data, the
// automatic frame, the fatal checks and a test page kept as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using test_support::PsCapture;

constexpr double pi = std::numbers::pi;

double number(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// Frame 1: 0..10 by 0..5 on the default 200 x 140 mm at (50, 30): scales 200 and 280
// paper units per user unit. Frame 2: the same range, clipped, at (20, 20) on 100 x 100 mm.
// Frame 3: 0..250 by 0..250 (scales 8 and 5.6). Frame 4: x linear 0..10, y logarithmic 1..1000.
class Plot : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("plot_", "p");
    qvplot::ps_frame(1, 0, 0, 10, 5);
    qvplot::ps_frame(2, 0, 0, 10, 5, {.xbl = 20, .ybl = 20, .xlen = 100, .ylen = 100, .clip = 1});
    qvplot::ps_frame(3, 0, 0, 250, 250);
    qvplot::ps_frame(4, 0, 1, 10, 1000, {.logy = 1});
  }
};

const std::vector<double> xs3 = {1, 2, 4}, ys3 = {1, 3, 2};

TEST_F(Plot, OneFigurePerCall) {
  const std::array<std::array<double, 2>, 3> pts = {{{1, 1}, {2, 3}, {4, 2}}};
  const std::array<std::array<double, 2>, 4> square = {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}};
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* want;
  };
  const Case cases[] = {
      {"three points", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3}); },
       "NP 500. 300. XL 200. 280. M 400. -280. 200. 560. 2 PL ST GR"},
      {"two-row points", [&] { qvplot::ps_plot(1, 3, {.xy = pts}); },
       "NP 500. 300. XL 200. 280. M 400. -280. 200. 560. 2 PL ST GR"},
      {"reversed", [] { qvplot::ps_plot(1, -3, {.xv = xs3, .yv = ys3}); },
       "NP 500. 300. XL 800. 560. M -200. -560. -400. 280. 2 PL ST GR"},
      {"clipped frame", [] { qvplot::ps_plot(2, 3, {.xv = xs3, .yv = ys3}); },
       "NP RC2 200. 200. XL 100. 200. M 200. -200. 100. 400. 2 PL ST GR"},
      {"no points", [] { qvplot::ps_plot(7, 0); }, "NP ST GR"},
      {"negative smoothing is none", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .nsp = -2}); },
       "NP 500. 300. XL 200. 280. M 400. -280. 200. 560. 2 PL ST GR"},
      {"origin and offset", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .x0 = 1, .y0 = 1, .dx = 2}); },
       "NP 720. 580. XL 200. 280. M 400. -280. 200. 560. 2 PL ST GR"},
      {"closed", [&] { qvplot::ps_plot(1, 4, {.xy = square, .closed = 1}); },
       "NP 500. 300. XL 200. 280. M -400. 0. 0. 560. 400. 0. 3 PL CL ST GR"},
      {"filled, no style: not stroked", [&] { qvplot::ps_plot(1, 4, {.xy = square, .fill = 5, .closed = 1}); },
       "NP 500. 300. XL 200. 280. M -400. 0. 0. 560. 400. 0. 3 PL CL GS 5 SC FI GR"},
      {"filled and stroked",
       [&] { qvplot::ps_plot(1, 4, {.xy = square, .color = 2, .lw = 0.5, .fill = 5, .closed = 1}); },
       "NP 500. 300. XL 200. 280. M -400. 0. 0. 560. 400. 0. 3 PL CL GS 5 SC FI 2 SC 5. LW ST GR"},
      {"placement about the origin", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .angle = pi / 2, .sx = 2}); },
       "NP 500. 300. XL 90. RT 2.E0 2.E0 scale 200. 280. M 400. -280. 200. 560. 2 PL ST GR"},
  };
  auto& s = test_support::plot_state();
  for (const auto& c : cases) {
    const int cfi = s.cfi;
    const double cfs = s.cfs, clw = s.clw;
    EXPECT_EQ(joined(tokens(c.draw)), c.want) << c.what;
    EXPECT_EQ(s.cfi, cfi) << c.what;
    EXPECT_EQ(s.cfs, cfs) << c.what;
    EXPECT_EQ(s.clw, clw) << c.what;
  }
}

TEST_F(Plot, SymbolsAndPathModes) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* want;
  };
  const Case cases[] = {
      {"filled symbol", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .fill = 2, .symbol = "l"}); },
       "NP 500. 300. XL 200. 280. M 35 50. SF (l) { 2 OF } 5. CS 0. 0. 1 PC 400. -280. 200. 560. 2 PC GR"},
      {"outlined symbol", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .symbol = "n", .size = 3, .slw = 0.1}); },
       "NP 500. 300. XL 200. 280. M 35 30. SF 1. LW (n) { OS } 3. CS 0. 0. 1 PC 400. -280. 200. 560. 2 PC GR"},
      {"shown symbol, closed: point 1 once, no closing",
       [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .closed = 1, .symbol = "u ", .sfont = 34}); },
       "NP 500. 300. XL 200. 280. M 34 50. SF (u) { S } 5. CS 0. 0. 1 PC 400. -280. 200. 560. 2 PC GR"},
      {"s begins a path: clip, no figure, no stroke",
       [] { qvplot::ps_plot(2, 3, {.xv = xs3, .yv = ys3, .mode = "s"}); },
       "NP RC2 200. 200. XL 100. 200. M 200. -200. 100. 400. 2 PL 200. 200. UT"},
      {"c continues it", [] { qvplot::ps_plot(2, 3, {.xv = xs3, .yv = ys3, .mode = "c"}); },
       "200. 200. XL 100. 200. M 200. -200. 100. 400. 2 PL 200. 200. UT"},
      {"b begins a connected figure", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .mode = "b"}); },
       "NP CF 500. 300. XL 200. 280. M 400. -280. 200. 560. 2 PL 500. 300. UT"},
      {"e ends it", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .mode = "e"}); },
       "500. 300. XL 200. 280. M 400. -280. 200. 560. 2 PL ST E GR"},
      {"b without points still opens the figure", [] { qvplot::ps_plot(2, 0, {.mode = "b"}); }, "NP RC2 CF"},
      {"and e without points ends it", [] { qvplot::ps_plot(2, 0, {.mode = "e"}); }, "ST E GR"},
      {"a frame not set up is not clipped to", [] { qvplot::ps_plot(7, 0, {.clip = 1, .mode = "b"}); }, "NP CF"},
      {"e ends that one too", [] { qvplot::ps_plot(7, 0, {.mode = "e"}); }, "ST E GR"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(tokens(c.draw)), c.want) << c.what;
  qvplot::ps_out({"GR"});  // the path begun with s is the caller's to end

  // Pending arrow-head clips are run by the next call with a letter, and only then. Two
  // clip procedures stand on the operand stack as the arrow heads would leave them.
  auto& s = test_support::plot_state();
  qvplot::ps_out({"GS {0 0 M 10 0 L 0 10 L CL} {20 0 M 30 0 L 20 10 L CL}"});
  s.noa = 2;
  EXPECT_EQ(joined(tokens([] { qvplot::ps_plot(1, 0); })), "NP ST GR");
  EXPECT_EQ(s.noa, 2);
  auto t = tokens([] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .mode = "c"}); });
  qvplot::ps_out({"GR"});
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "2");
  EXPECT_EQ(t[1], "AC");
  EXPECT_EQ(s.noa, 0);
}

// What one call can ask of the page: a symbol font that does not exist, a symbol size below
// the floor, a placement scale beyond the page, and far more spline points than one call draws.
TEST_F(Plot, LimitsOfOneCall) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* want;
    const char* message;
  };
  const Case cases[] = {
      {"symbol font 0: the current font stays",
       [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .symbol = "l", .sfont = 0}); },
       "NP 500. 300. XL 200. 280. M (l) { S } 5. CS 0. 0. 1 PC 400. -280. 200. 560. 2 PC GR", ""},
      {"symbol font beyond the table",
       [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .symbol = "l", .sfont = 1000}); },
       "NP 500. 300. XL 200. 280. M (l) { S } 5. CS 0. 0. 1 PC 400. -280. 200. 560. 2 PC GR",
       "Illegal font index 1000 !"},
      {"symbol size below the floor", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .symbol = "l", .size = 1e-300}); },
       "", "Parameter size is too small to be drawn!  Nothing drawn."},
      {"placement scale beyond the page", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .sy = 1e28}); }, "",
       "Parameter sy is too large to be written on the page!  Nothing drawn."},
      {"symbols at a scale of 0", [] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .sx = 0, .symbol = "l"}); }, "",
       "Parameter sx is too small to be drawn!  Nothing drawn."},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const std::string t = joined(tokens(c.draw));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t, c.want) << c.what;
    if (*c.message)
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << "\n" << err;
    else
      EXPECT_EQ(err, "") << c.what;
  }

  // Three points, two segments: nsp is lowered so that they hold a million spline points.
  testing::internal::CaptureStderr();
  const auto t = tokens([] { qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .nsp = 1000000000}); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Parameter nsp is too large: more than 1000000 spline points in one call!  nsp = 500000 taken."),
            std::string::npos)
      << err;
  long long moves = 0;
  for (std::size_t k = 1; k < t.size(); ++k)
    if (t[k] == "PL") moves += std::atoll(t[k - 1].c_str());
  EXPECT_EQ(moves, 2 * 500001LL);
}

// A symbol longer than a line is one string still, continued over lines, each of which the
// writer keeps whole; its escaping is that of a short symbol.
TEST_F(Plot, LongSymbolContinuesOverLines) {
  std::string symbol;
  for (int k = 0; k < 40; ++k) symbol += "ab(c)d\\) ";
  doc_->mark();
  qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3, .symbol = symbol});
  const std::string written = doc_->since();
  std::string joined_lines;
  std::size_t start = 0;
  while (start < written.size()) {
    const std::size_t end = written.find('\n', start);
    const std::string line = written.substr(start, end - start);
    EXPECT_LE(line.size(), 160u) << line;
    joined_lines += line.ends_with("\\") ? line.substr(0, line.size() - 1) : line + "\n";
    start = end == std::string::npos ? written.size() : end + 1;
  }
  std::string rtrimmed = symbol;
  rtrimmed.erase(rtrimmed.find_last_not_of(' ') + 1);
  const std::string want = "(" + qvplot::detail::escaped_string(rtrimmed) + "){S}5.";
  EXPECT_NE(joined_lines.find(want), std::string::npos) << joined_lines;
}

TEST_F(Plot, MovesInBlocksAndPieces) {
  // 250 points: 249 moves, in blocks of 100, 100 and 49, each written backwards.
  std::vector<double> x, y;
  for (int k = 0; k < 250; ++k) {
    x.push_back(k % 17 * 10.0 + k * 0.3);
    y.push_back(k * k % 13 * 15.0);
  }
  doc_->mark();
  qvplot::ps_plot(3, 250, {.xv = x, .yv = y});
  std::string text = doc_->since();
  auto t = test_support::ps_tokens(text);
  auto m = std::find(t.begin(), t.end(), "M");
  ASSERT_NE(m, t.end());
  std::size_t i = static_cast<std::size_t>(m - t.begin()) + 1;
  int first = 1;
  for (int count : {100, 100, 49}) {
    for (int j = first + count - 1; j >= first; --j, i += 2) {
      ASSERT_LT(i + 1, t.size());
      EXPECT_NEAR(number(t[i]), 8 * (x[j] - x[j - 1]), 0.006) << "move " << j;
      EXPECT_NEAR(number(t[i + 1]), 5.6 * (y[j] - y[j - 1]), 0.006) << "move " << j;
    }
    EXPECT_EQ(t[i], std::to_string(count));
    EXPECT_EQ(t[i + 1], "PL");
    i += 2;
    first += count;
  }
  EXPECT_EQ(t[i], "ST");

  // Pieces begin with a blank, so that each stands after two blanks in the output: the
  // first of a block holds its last four moves, the last the one to four at its start.
  std::string flat = text;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  std::vector<std::string> pieces;
  std::size_t p = flat.find(" M  ") + 4;
  while (p < flat.size()) {
    std::size_t q = flat.find("  ", p);
    pieces.push_back(flat.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 2;
  }
  auto moves_in = [](const std::string& piece) {
    auto tk = test_support::ps_tokens(piece);
    return static_cast<int>(tk.size());
  };
  // 25 pieces per full block (the last carrying the count), 13 in the third.
  ASSERT_EQ(pieces.size(), 25u + 25u + 13u);
  EXPECT_EQ(moves_in(pieces[0]), 8);
  EXPECT_EQ(pieces[24].substr(pieces[24].size() - 7), " 100 PL");
  EXPECT_EQ(moves_in(pieces[50]), 8);                                   // moves 249 to 246
  EXPECT_NEAR(number(test_support::ps_tokens(pieces[50])[0]), 8 * (x[249] - x[248]), 0.006);
  auto last = test_support::ps_tokens(pieces[62]);                        // move 201 alone, then 49 PL
  ASSERT_GE(last.size(), 4u);
  EXPECT_EQ(last[3], "PL");
  EXPECT_NEAR(number(last[0]), 8 * (x[201] - x[200]), 0.006);
  EXPECT_EQ(last[2], "49");
}

TEST_F(Plot, SmoothingSplinePassesThroughThePoints) {
  // Four points, three interpolated points per segment: 12 moves. The curve is the natural
  // cubic spline over the point index: M1 = M4 = 0, M(j-1) + 4 M(j) + M(j+1) = 6 (second
  // difference) at the inner points.
  const std::vector<double> x = {0, 2, 3, 7}, y = {0, 4, 1, 3};
  auto natural = [](const std::vector<double>& v) {
    double r2 = 6 * (v[2] - 2 * v[1] + v[0]), r3 = 6 * (v[3] - 2 * v[2] + v[1]);
    double m3 = (r3 - r2 / 4) / (4 - 0.25);
    double m2 = (r2 - m3) / 4;
    return std::vector<double>{0, m2, m3, 0};
  };
  auto at = [](const std::vector<double>& v, const std::vector<double>& M, double t) {
    int j = std::min(static_cast<int>(std::floor(t)), 2);
    double b = t - j, a = 1 - b;
    return (M[j + 1] * (b * b * b - b) + M[j] * (a * a * a - a)) / 6 + v[j] * a + v[j + 1] * b;
  };
  auto Mx = natural(x), My = natural(y);
  auto t = tokens([&] { qvplot::ps_plot(3, 4, {.xv = x, .yv = y, .nsp = 3}); });
  auto pl = std::find(t.begin(), t.end(), "PL");
  ASSERT_NE(pl, t.end());
  ASSERT_EQ(pl[-1], "12");
  // Moves 1 to 12 stand before the count, last one first.
  double cx = 0, cy = 0;
  for (int k = 1; k <= 12; ++k) {
    cx += number(pl[-1 - 2 * k]);
    cy += number(pl[-1 - 2 * k + 1]);
    EXPECT_NEAR(cx, 8 * at(x, Mx, k / 4.0), 0.01 * k) << k;
    EXPECT_NEAR(cy, 5.6 * at(y, My, k / 4.0), 0.01 * k) << k;
  }

  // Closed with two spline points per segment: 11 moves, then the closing.
  t = tokens([&] { qvplot::ps_plot(3, 4, {.xv = x, .yv = y, .closed = 1, .nsp = 2}); });
  pl = std::find(t.begin(), t.end(), "PL");
  ASSERT_NE(pl, t.end());
  EXPECT_EQ(pl[-1], "11");
  EXPECT_EQ(pl[1], "CL");
}

TEST_F(Plot, LogarithmicData) {
  testing::internal::CaptureStderr();
  auto t = tokens([] {
    qvplot::ps_plot(4, 3, {.xv = std::vector<double>{1, 2, 3}, .yv = std::vector<double>{10, 0, -5}});
  });
  std::string err = testing::internal::GetCapturedStderr();
  std::size_t p = err.find("Non-positive Y value in log scale!");
  EXPECT_NE(p, std::string::npos) << err;
  EXPECT_EQ(err.find("Non-positive", p + 1), std::string::npos) << err;
  // The origin is y = 1; the point 0 lies 32 decades below it, 1400/3 paper units a decade.
  EXPECT_EQ(joined(t), "NP 500. 300. XL 200. 466.67 M 200. 0. 200. -15400. 2 PL ST GR");
}

TEST_F(Plot, AutomaticFrame) {
  std::vector<double> thousand;
  for (int k = 1; k <= 1000; ++k) thousand.push_back(k);
  struct Case {
    std::vector<double> x;
    int log;
    double beg, end;
  };
  const std::vector<Case> cases = {
      {{1, 10, 100, 1000, 10000}, 1, 1, 10000},
      {{3, 5, 7, 300}, 1, 2, 500},
      {{0.5, 0.7, 150}, 1, 0.5, 200},
      {thousand, 0, 0, 1000},
      {{-3.2, 10, 47}, 0, -4, 47},
      {{5, 5, 5}, 0, 4, 6},           // all equal: a range around the value
      {{0, 0}, 0, -1, 1},
  };
  for (const auto& c : cases) {
    qvplot::ps_init();  // a new page: every frame not set up
    std::vector<double> y(c.x.size());
    for (std::size_t k = 0; k < y.size(); ++k) y[k] = 2.0 + static_cast<double>(k);
    testing::internal::CaptureStderr();
    auto t = tokens([&] { qvplot::ps_plot(6, static_cast<int>(c.x.size()), {.xv = c.x, .yv = y}); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("A frame #6 has not yet been set up!  It will be generated automatically."),
              std::string::npos)
        << err;
    const auto& f = qvplot::fr(6);
    EXPECT_EQ(f.notset, 0);
    EXPECT_EQ(f.xlin, 1 - c.log) << c.x.front();
    EXPECT_NEAR(f.xbeg, c.beg, 1e-9 * std::fabs(c.end)) << c.x.front();
    EXPECT_NEAR(f.xend, c.end, 1e-9 * std::fabs(c.end)) << c.x.front();
    EXPECT_EQ(f.ylin, 1);
    // The axes XxYy, then the curve.
    EXPECT_EQ(std::count(t.begin(), t.end(), "AX"), 4);
    EXPECT_EQ(std::count(t.begin(), t.end(), "PL"), c.x.size() > 100 ? 10 : 1);
  }
}

TEST(PlotAlone, FirstCallOfAProgramOpensADocument) {
  // A child that runs this test alone, so that no ps_init has run in its process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test_support::ChildSetup setup{test_support::fresh_dir("plot_first"), test_support::fresh_dir("plot_first_home")};
  test_support::in_fresh_process(
      setup,
      [] {
        qvplot::ps_plot(1, 3, {.xv = xs3, .yv = ys3});
        qvplot::ps_exit();
      },
      "A frame #1 has not yet been set up!  It will be generated automatically.*"
      "Call of PS_INIT is missing!  A default call is performed automatically.");
  EXPECT_RENDERS(setup.dir + "/plot_test.ps");
  std::string ps = test_support::read_file(setup.dir + "/plot_test.ps");
  EXPECT_NE(test_support::tokens_of(ps).find("2 PL ST GR"), std::string::npos);
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST(PlotAlone, FatalChecks) {
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"no points", [] { qvplot::ps_plot(1, 3); }, "Array of points to be plotted missing!"},
      {"x values only", [] { qvplot::ps_plot(1, 3, {.xv = xs3}); }, "Array of points to be plotted missing!"},
      {"too few points", [] { qvplot::ps_plot(1, -4, {.xv = xs3, .yv = ys3}); },
       "Array of points to be plotted holds fewer than 4 points!"},
      {"origin on a log axis", [] { qvplot::ps_plot(2, 3, {.xv = xs3, .yv = ys3, .x0 = 0}); },
       "With log scale user coordinates must be positive! \\(x0 = 0.\\)"},
  };
  test_support::fresh_dir("plot_fatal");
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          qvplot::ps_init({.fileout = "plot_fatal/f"});
          qvplot::ps_frame(1, 0, 0, 10, 5);
          qvplot::ps_frame(2, 1, 0, 10, 5, {.logx = 1});
          c.call();
        },
        testing::ExitedWithCode(3), c.message)
        << c.what;
    EXPECT_RENDERS("plot_fatal/f.ps");
  }
}

// A page with linear and logarithmic axes, grids and several curve styles, kept as a PNG
// under the build folder for a person to look at.
TEST(PlotAlone, TestPage) {
  test_support::fresh_dir("plot_page");
  qvplot::ps_init({.fileout = "plot_page/page"});

  std::vector<double> x, y;
  for (int k = 0; k <= 12; ++k) x.push_back(k * 0.5), y.push_back(std::sin(k * 0.5));
  qvplot::ps_frame(1, 0, -1.5, 6.3, 1.5,
           {.xbl = 20, .ybl = 120, .xlen = 120, .ylen = 70, .clip = 1, .axes = "XxYy", .gcolor = 14});
  qvplot::ps_plot(1, static_cast<int>(x.size()), {.xv = x, .yv = y, .color = 2, .nsp = 5});
  qvplot::ps_plot(1, static_cast<int>(x.size()), {.xv = x, .yv = y, .fill = 3, .symbol = "l", .size = 3});

  std::vector<std::array<double, 2>> decay;
  for (int k = 0; k <= 40; ++k) {
    double f = std::pow(10.0, k * 0.1);
    decay.push_back({f, 5 / std::sqrt(f)});
  }
  qvplot::ps_frame(2, 1, 1e-3, 1e4, 10,
           {.xbl = 170, .ybl = 120, .xlen = 110, .ylen = 70, .logx = 1, .logy = 1, .axes = "XxYy", .gcolor = 14});
  qvplot::ps_plot(2, static_cast<int>(decay.size()), {.xy = decay, .color = 4, .lw = 0.6, .pattern = 2});

  qvplot::ps_frame(3, 1000, -2, 1, 2, {.xbl = 20, .ybl = 20, .xlen = 120, .ylen = 70, .logx = 1});
  qvplot::ps_axis({.n = 3, .title = "Frequency", .unit = "Hz", .axes = "XYxy", .gcolor = 13});
  const std::vector<std::array<double, 2>> triangle = {{{10, -1}, {500, 1.5}, {3, 1}}};
  qvplot::ps_plot(3, 3, {.xy = triangle, .color = 1, .fill = 5, .closed = 1});

  qvplot::ps_frame(4, 0, 0, 0.001, 1001, {.xbl = 170, .ybl = 20, .xlen = 110, .ylen = 70});
  qvplot::ps_axis({.n = 4, .title = "Length", .unit = "m", .axes = "XY", .glw = 0.3});
  std::vector<double> px, py;
  for (int k = 0; k < 36; ++k) {
    px.push_back(0.0005 + 0.0003 * std::cos(k * pi / 18));
    py.push_back(500 + 300 * std::sin(k * pi / 18));
  }
  qvplot::ps_plot(4, 36, {.xv = px, .yv = py, .color = 6, .lw = 0.8, .closed = 1, .nsp = 2});
  qvplot::ps_exit();

  EXPECT_RENDERS("plot_page/page.ps");
  auto png = test_support::render_png("plot_page/page.ps", "plot_page/page.png");
  EXPECT_EQ(png.status, 0) << png.err;
}

}  // namespace
