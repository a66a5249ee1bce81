// Arrow heads: the PostScript of a head, its sizes and direction, heads with shafts and
// inside connected figures with their clip procedures, the messages.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using test_support::tokens_of;

constexpr double pi = std::numbers::pi;

// Frame 1: 0..10 by 0..5 on the default 200 x 140 mm at (50, 30): 200 and 280 paper units
// per user unit. Frame 2: 0..10 by 0..10 on 100 x 100 mm at (20, 20): 100 in both
// directions, so that directions between points are plain angles. Frame 3: disabled.
class Arrows : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("arrow_", "a");
    qvplot::ps_frame(1, 0, 0, 10, 5);
    qvplot::PsFrameArgs square;
    square.xbl = 20;
    square.ybl = 20;
    square.xlen = 100;
    square.ylen = 100;
    qvplot::ps_frame(2, 0, 0, 10, 10, square);
    testing::internal::CaptureStderr();
    qvplot::ps_frame(3, 1, 0, 1, 5);
    testing::internal::GetCapturedStderr();
  }
  std::string tokens(const std::function<void()>& draw) { return joined(CapturedDocumentTest::tokens(draw)); }
  // Tokens and what went to standard error.
  std::pair<std::string, std::string> tokens_and_messages(const std::function<void()>& draw) {
    testing::internal::CaptureStderr();
    std::string t = tokens(draw);
    return {t, testing::internal::GetCapturedStderr()};
  }
  int& noa() { return qvplot::detail::state().noa; }
};

// The style every stroked head writes: cap and join 0 and the miter limit of 0.1 rad.
constexpr const char* head_style = "0 LC 0 LJ 20.01 ML";

TEST_F(Arrows, SingleHeads) {
  using namespace qvplot;
  struct Case {
    const char* what;
    std::function<void()> draw;
    std::string want;
  };
  const std::string style = head_style;
  // Default sizes: length 5 mm = 50, half width 25, no indentation, tip extension
  // hl * sqrt(5) with hl = 0.4 mm / 2 = 2 units.
  const Case cases[] = {
      {"stroked head at a point", [] { ps_arrow(1, 5, {.x = 2, .y = 1}); },
       "NP 900. 580. XL 50. 25. 0. 4.47 AH " + style + " ST GR"},
      {"fill only: not stroked, no tip extension", [] { ps_arrow(1, 5, {.x = 2, .y = 1, .fill = 2}); },
       "NP 900. 580. XL 50. 25. 0. 0. AH GS 2 SC FI GR"},
      {"fill and colour: filled and stroked", [] { ps_arrow(1, 5, {.x = 2, .y = 1, .color = 3, .fill = 2}); },
       "NP 900. 580. XL 50. 25. 0. 4.47 AH GS 2 SC FI 3 SC " + style + " ST GR"},
      {"angle pi points in -x", [] { ps_arrow(1, 5, {.x = 2, .y = 1, .angle = pi}); },
       "NP 900. 580. XL 180. RT 50. 25. 0. 4.47 AH " + style + " ST GR"},
      {"width, indentation and line width: hl 5, L/W 4, T = 5 sqrt(17)",
       [] { ps_arrow(1, 5, {.x = 2, .y = 1, .wd = 0.5, .sg = 0.25, .lw = 1}); },
       "NP 900. 580. XL 50. 12.5 12.5 20.62 AH 10. LW " + style + " ST GR"},
      {"no width: no tip extension", [] { ps_arrow(1, 5, {.x = 2, .y = 1, .wd = 0}); },
       "NP 900. 580. XL 50. 0. 0. 0. AH " + style + " ST GR"},
      {"negative length: same size", [] { ps_arrow(1, -5, {.x = 2, .y = 1}); },
       "NP 900. 580. XL 50. 25. 0. 4.47 AH " + style + " ST GR"},
      {"clip switch of the placement", [] { ps_arrow(1, 5, {.x = 2, .y = 1, .clip = 1}); },
       "NP RC1 900. 580. XL 50. 25. 0. 4.47 AH " + style + " ST GR"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.draw), tokens_of(c.want)) << c.what;
}

TEST_F(Arrows, HeadsOnCurves) {
  using namespace qvplot;
  const std::vector<double> xv{1, 2, 3, 4, 5}, yv{1, 2, 3, 4, 5, 6};  // five points: the shorter size counts
  std::vector<std::array<double, 2>> xy;
  for (int i = 1; i <= 10; ++i) xy.push_back({5.0, static_cast<double>(i)});
  struct Case {
    const char* what;
    std::function<void()> draw;
    std::string want;
    bool warned;
  };
  const std::string head = "30. 15. 0. 4.47 AH " + std::string(head_style) + " ST GR";
  const Case cases[] = {
      {"last point, along the last segment", [&] { ps_arrow(2, 3, {.xv = xv, .yv = yv, .k = 5}); },
       "NP 700. 700. XL 45. RT " + head, false},
      {"negative length: the neighbour k+1 is outside, direction 0",
       [&] { ps_arrow(2, -3, {.xv = xv, .yv = yv, .k = 5}); }, "NP 700. 700. XL " + head, true},
      {"negative zero counts as negative", [&] { ps_arrow(2, -0.0, {.xv = xv, .yv = yv, .k = 2}); },
       "NP 400. 400. XL -135. RT 0. 0. 0. 0. AH " + std::string(head_style) + " ST GR", false},
      {"first point: the neighbour k-1 is outside", [&] { ps_arrow(2, 3, {.xv = xv, .yv = yv, .k = 1}); },
       "NP 300. 300. XL " + head, true},
      {"two-row array, neighbour inside", [&] { ps_arrow(2, 3, {.xy = xy, .k = 4}); },
       "NP 700. 600. XL 90. RT " + head, false},
      {"the two-row array comes before xv, yv and x, y",
       [&] { ps_arrow(2, 3, {.x = 1, .y = 1, .xv = xv, .yv = yv, .xy = xy, .k = 4}); },
       "NP 700. 600. XL 90. RT " + head, false},
      {"xv without yv: the point x, y", [&] { ps_arrow(2, 3, {.x = 1, .y = 1, .xv = xv}); },
       "NP 300. 300. XL " + head, false},
  };
  for (const auto& c : cases) {
    auto [t, err] = tokens_and_messages(c.draw);
    EXPECT_EQ(t, tokens_of(c.want)) << c.what;
    EXPECT_EQ(err.find("2nd point to determine angle is outside the array! Try reversing the sign of 'lh'.") !=
                  std::string::npos,
              c.warned)
        << c.what << "\n" << err;
    if (c.warned) {
      EXPECT_NE(err.find("WARNING from PS_ARROW"), std::string::npos) << err;
    }
  }
}

TEST_F(Arrows, ElementOutsideTheArraysIsSkipped) {
  const std::vector<double> xv{1, 2, 3}, yv{1, 2, 3};
  // At the ends of the int range too, whichever neighbour the sign of the length selects.
  for (int k : {0, 4, -1, INT_MIN, INT_MAX}) {
    for (double lh : {3.0, -3.0}) {
      auto [t, err] = tokens_and_messages([&] { qvplot::ps_arrow(2, lh, {.xv = xv, .yv = yv, .k = k}); });
      EXPECT_EQ(t, "") << k;
      EXPECT_NE(err.find("Point k = " + std::to_string(k) + " is outside the array!  Skipped."), std::string::npos)
          << err;
    }
  }
}

// Sizes and places that cannot be drawn are refused with the error that names them.
TEST_F(Arrows, SizesAndPlacesThePageCannotHoldDrawNothing) {
  const std::vector<double> xv{1, 2, 1e300}, yv{1, 2, 3};
  struct Case {
    const char* what;
    double lh;
    qvplot::PsArrowArgs args;
    const char* error;
  };
  const Case cases[] = {
      {"tiny head width", 3, {.x = 5, .y = 5, .wd = 1e-300}, "Parameter wd is too small to be drawn!  Nothing drawn."},
      {"huge head width", 3, {.x = 5, .y = 5, .wd = 1e300}, "Parameter wd is too large to be written on the page!"},
      {"head width not a number", 3, {.x = 5, .y = 5, .wd = std::numeric_limits<double>::quiet_NaN()},
       "Parameter wd is not a finite number!"},
      {"head length", 1e300, {.x = 5, .y = 5}, "Parameter lh is too large to be written on the page!"},
      {"shaft length", 3, {.x = 5, .y = 5, .ll = -1e300}, "Parameter ll is too large to be written on the page!"},
      {"point", 3, {.x = 1e300, .y = 5}, "Parameter x is too large to be written on the page!"},
      {"curve point", 3, {.xv = xv, .yv = yv, .k = 3}, "Parameter xv is too large to be written on the page!"},
  };
  for (const auto& c : cases) {
    auto [t, err] = tokens_and_messages([&] { qvplot::ps_arrow(2, c.lh, c.args); });
    EXPECT_EQ(t, "") << c.what;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.what << ": " << err;
  }
  // A head width of 0 is a line along the direction: drawn.
  auto [t, err] = tokens_and_messages([] { qvplot::ps_arrow(2, 3, {.x = 5, .y = 5, .wd = 0}); });
  EXPECT_NE(t, "");
  EXPECT_EQ(err, "");
}

TEST_F(Arrows, ShaftsAndClipProcedures) {
  using namespace qvplot;
  const std::string style = head_style;
  // A shaft without a letter: the head begins the figure, leaves its clip procedure (the
  // head's length plus tip extension plus the 0.2 mm margin, its half width plus hl), and
  // the shaft consumes it and ends the figure.
  EXPECT_EQ(tokens([] { ps_arrow(1, 5, {.x = 2, .y = 1, .ll = 20}); }),
            tokens_of("NP CF 900. 580. XL 50. 25. 0. 4.47 AH " + style +
                      " MS 900. 580. UT {900. 580. XL 56.47 27. 0. 2. AB 900. 580. UT}"
                      " 1 AC 900. 580. XL H -200. 0. L ST E GR"));
  EXPECT_EQ(noa(), 0);

  // Fill only: head and shaft filled, neither stroked.
  EXPECT_EQ(tokens([] { ps_arrow(1, 5, {.x = 2, .y = 1, .ll = 20, .fill = 2}); }),
            tokens_of("NP CF 900. 580. XL 50. 25. 0. 0. AH GS 2 SC FI 900. 580. UT"
                      " {900. 580. XL 52. 27. 0. 2. AB 900. 580. UT}"
                      " 1 AC 900. 580. XL H -200. 0. L GS 2 SC FI E GR"));
  EXPECT_EQ(noa(), 0);

  // A rotated shaft runs back along the arrow's axis.
  EXPECT_EQ(tokens([] { ps_arrow(2, 3, {.x = 5, .y = 5, .angle = pi / 2, .ll = 10}); }),
            tokens_of("NP CF 700. 700. XL 90. RT 30. 15. 0. 4.47 AH " + style +
                      " MS 90. N RT 700. 700. UT {700. 700. XL 90. RT 36.47 17. 0. 2. AB 90. N RT 700. 700. UT}"
                      " 1 AC 700. 700. XL 90. RT H -100. 0. L ST E GR"));
}

TEST_F(Arrows, HeadsAtBothEndsOfAFigure) {
  using namespace qvplot;
  const std::string style = head_style;
  EXPECT_EQ(tokens([] { ps_arrow(2, 3, {.x = 2, .y = 5, .angle = pi, .mode = "b"}); }),
            tokens_of("NP CF 400. 700. XL 180. RT 30. 15. 0. 4.47 AH " + style +
                      " MS 180. N RT 400. 700. UT {400. 700. XL 180. RT 36.47 17. 0. 2. AB 180. N RT 400. 700. UT}"));
  EXPECT_EQ(noa(), 1);
  EXPECT_EQ(tokens([] { ps_line(2, {.x1 = 2, .y1 = 5, .x2 = 8, .y2 = 5, .mode = "c"}); }),
            tokens_of("1 AC 400. 700. XL H 600. 0. L 400. 700. UT"));
  EXPECT_EQ(noa(), 0);
  EXPECT_EQ(tokens([] { ps_arrow(2, 3, {.x = 8, .y = 5, .mode = "e"}); }),
            tokens_of("1000. 700. XL 30. 15. 0. 4.47 AH " + style + " ST E GR"));
  EXPECT_EQ(noa(), 0);
}

// A head that ends its figure writes no clip procedure and is not counted: the next
// primitive given a letter runs exactly the procedures on the operand stack.
TEST_F(Arrows, PendingCountMatchesTheProceduresWritten) {
  using namespace qvplot;
  const std::string style = head_style;
  ps_arrow(2, 3, {.x = 2, .y = 2, .mode = "b"});
  EXPECT_EQ(tokens([] { ps_arrow(2, 3, {.x = 8, .y = 2, .mode = "e"}); }),
            tokens_of("1000. 400. XL 30. 15. 0. 4.47 AH " + style + " ST E GR"));
  EXPECT_EQ(noa(), 1);
  ps_line(2, {.x1 = 2, .y1 = 8, .x2 = 8, .y2 = 8, .mode = "b"});
  EXPECT_EQ(noa(), 0);
  // Two heads that continue the figure each leave a procedure.
  ps_arrow(2, 3, {.x = 2, .y = 6, .mode = "c"});
  EXPECT_EQ(noa(), 0) << "no procedure pending: a continuing head writes none";
  ps_arrow(2, 3, {.x = 2, .y = 6, .mode = "b"});
  const std::string second = tokens([] { ps_arrow(2, 3, {.x = 8, .y = 6, .mode = "c"}); });
  EXPECT_NE(second.find("AB"), std::string::npos) << second;
  EXPECT_EQ(noa(), 2);
  EXPECT_EQ(tokens([] { ps_line(2, {.x1 = 2, .y1 = 6, .x2 = 8, .y2 = 6, .mode = "e"}); }),
            tokens_of("2 AC 400. 800. XL H 600. 0. L ST E GR"));
  EXPECT_EQ(noa(), 0);
  ps_line(2, {.x1 = 2, .y1 = 8, .x2 = 8, .y2 = 8, .mode = "e"});
}

TEST_F(Arrows, CompleteHeadKeepsTheStyle) {
  auto& st = qvplot::detail::state();
  const double lw = st.clw;
  qvplot::ps_arrow(1, 5, {.x = 2, .y = 1, .lw = 1.5});
  EXPECT_EQ(st.clw, lw);
}

TEST_F(Arrows, SkippedFramesWriteNothing) {
  const int depth = qvutil::trace_depth();
  EXPECT_EQ(tokens([] {
              for (int n : {-1, 3}) qvplot::ps_arrow(n, 5, {.x = 2, .y = 1});
            }),
            "");
  EXPECT_EQ(qvutil::trace_depth(), depth);
}

// A fatal check ends the document before the process: the file is complete PostScript.
TEST(ArrowsFatal, EndTheDocumentAndTheRun) {
  using namespace qvplot;
  struct Case {
    std::function<void()> draw;
    const char* message;
  };
  const Case cases[] = {
      {[] { ps_arrow(1, 5); }, "Specification of position misssing!"},
      {[] { ps_arrow(1, 5, {.x = 2}); }, "Specification of position misssing!"},
      {[] { ps_arrow(4, 5, {.x = 2, .y = 1}); }, "A frame #4 has not yet been set up!"},
      {[] { ps_arrow(5, 5, {.x = 0, .y = 10}); }, "With log scale user coordinates must be positive! \\(x = 0"},
  };
  test_support::fresh_dir("arrow_fatal");
  int k = 0;
  for (const auto& c : cases) {
    const std::string name = "arrow_fatal/f" + std::to_string(++k);
    EXPECT_EXIT(
        {
          PsInitArgs init;
          init.fileout = name;
          ps_init(init);
          ps_frame(1, 0, 0, 10, 5);
          PsFrameArgs logarithmic;
          logarithmic.logx = 1;
          logarithmic.logy = 1;
          ps_frame(5, 1, 1, 1000, 1000, logarithmic);
          c.draw();
        },
        testing::ExitedWithCode(3), c.message)
        << c.message;
    EXPECT_RENDERS(name + ".ps");
  }
}

}  // namespace
