// Drawing primitives: the PostScript of lines, arcs and boxes, path modes and connected
// figures, the frame test and the fatal checks.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "qvplot/qvplot.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using test_support::PsCapture;
using test_support::tokens_of;

// Angles go into the calls in radians and come out in the PostScript in degrees: pi / 2 is written
// as 90., and 0.3 as 17.188734.
constexpr double pi = std::numbers::pi;

// Frame 1: 0..10 by 0..5 on the default 200 x 140 mm at (50, 30): scales 200 and 280
// paper units per user unit. Frame 2: clipped, 0..10 by 0..10 on 100 x 200 mm at (20, 20):
// its y scale is twice its x scale. Frame 3: disabled by a bad range.
class Primitives : public test_support::CapturedDocumentTest {
 protected:
  // The document must be open before the frames are set up. Both happen before a test takes its
  // tokens, so the wanted strings hold the output of the drawing calls alone.
  void SetUp() override {
    open_document("prim_", "p");
    qvplot::ps_frame(1, 0, 0, 10, 5);
    qvplot::PsFrameArgs placed;
    placed.xbl = 20;
    placed.ybl = 20;
    placed.xlen = 100;
    placed.ylen = 200;
    // With clip set, each complete figure on frame 2 has RC2 straight after NP. The frame is 100
    // mm by 200 mm for ten units each way, which gives 100 and 200 paper units of 0.1 mm per user
    // unit.
    placed.clip = 1;
    qvplot::ps_frame(2, 0, 0, 10, 10, placed);
    // Frame 3 has x running from 1 to 1, an empty range. What the call reports is captured and
    // dropped to keep it out of the test log. The capture has to be ended here, because gtest
    // allows one stderr capture at a time and some tests start their own.
    testing::internal::CaptureStderr();
    qvplot::ps_frame(3, 1, 0, 1, 5);
    testing::internal::GetCapturedStderr();
  }
  // The tokens that one stretch of calls writes.
  std::string tokens(const std::function<void()>& draw) {
    // Hides the base class function of the same name and joins its list into one string, so a test
    // can compare it with tokens_of(want). The qualified name is needed: without it the function
    // would call itself.
    return joined(CapturedDocumentTest::tokens(draw));
  }
};

// Calls without a mode letter. Each writes a figure that is whole in itself, from NP to GR, so
// these cases do not depend on one another and can be reordered or extended freely.
TEST_F(Primitives, CompleteFigures) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* want;
  };
  // Positions are in units of 0.1 mm: the point (2, 1) of frame 1 is 500 + 2 * 200 = 900 and 300 +
  // 280 = 580. After XL, coordinates are relative to that point, so an end at y = 3 is 0. 560. In
  // the flat arc, 2.864789 degrees is half of the 0.1 rad, and 99.88 is 100 times its cosine.
  const Case cases[] = {
      {"line by user coordinates", [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 5}); },
       "NP 500. 300. XL H 2000. 1400. L ST GR"},
      {"the same in a clipped frame", [] { qvplot::ps_line(2, {.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 5}); },
       "NP RC2 200. 200. XL H 1000. 1000. L ST GR"},
      {"vertical: no end x", [] { qvplot::ps_line(1, {.x1 = 2, .y1 = 1, .y2 = 3}); },
       "NP 900. 580. XL H 0. 560. L ST GR"},
      {"length along a rotated placement, end x ignored",
       [] { qvplot::ps_line(1, {.x1 = 2, .y1 = 1, .x2 = 7, .len = 10, .angle = pi / 2}); },
       "NP 900. 580. XL 90. RT H 100. 0. L ST GR"},
      {"mm from the edges and an offset",
       [] { qvplot::ps_line(1, {.xm1 = 10, .ym1 = 5, .xm2 = 30, .ym2 = 5, .dx = 1}); },
       "NP 610. 350. XL H 200. 0. L ST GR"},
      {"fill and close, no style: not stroked",
       [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 5, .fill = 3, .closed = 1}); },
       "NP 500. 300. XL H 2000. 1400. L CL GS 3 SC FI GR"},
      {"fill with a style: filled and stroked",
       [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 5, .lw = 0.2, .fill = 3, .closed = 1}); },
       "NP 500. 300. XL H 2000. 1400. L CL GS 3 SC FI 2. LW ST GR"},
      {"style in ps_set order",
       [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .color = 2, .lw = 1, .pattern = 1, .cap = 1}); },
       "NP 500. 300. XL H 200. 0. L 2 SC 10. LW 1 LC 1 LP ST GR"},
      {"flat arc: a chord", [] { qvplot::ps_arc(1, {.a2 = 0.1, .xl = 0, .yb = 0, .r = 10}); },
       "NP 500. 300. XL 2.864789 RT 5. 99.88 1 I N M 0.12 D 2 I RL N X RL ST GR"},
      {"arc", [] { qvplot::ps_arc(1, {.a2 = 0.3, .xl = 0, .yb = 0, .r = 10}); },
       "NP 500. 300. XL 0. 0. 100. 0. 17.188734 arc ST GR"},
      {"clockwise arc", [] { qvplot::ps_arc(1, {.a1 = 1, .a2 = 0.5, .xl = 0, .yb = 0, .r = 10}); },
       "NP 500. 300. XL 0. 0. 100. 57.29578 28.64789 arcn ST GR"},
      {"sector", [] { qvplot::ps_arc(1, {.a2 = pi / 2, .xl = 0, .yb = 0, .r = 10, .closed = 2}); },
       "NP 500. 300. XL H 0. 0. 100. 0. 90. arc CL ST GR"},
      {"circle in user units on unequal scales: an ellipse twice as high",
       [] { qvplot::ps_arc(2, {.xu = 5, .yu = 5, .rux = 1}); },
       "NP RC2 700. 1200. XL 1.E0 2.E0 scale 0. 0. 100. 0. 360. arc ST GR"},
      {"radii in both user units", [] { qvplot::ps_arc(2, {.xu = 5, .yu = 5, .rux = 1, .ruy = 2}); },
       "NP RC2 700. 1200. XL 1.E0 4.E0 scale 0. 0. 100. 0. 360. arc ST GR"},
      {"square from a width in mm", [] { qvplot::ps_quad(1, {.xl = 0, .yb = 0, .w = 20}); },
       "NP 500. 300. XL 200. 200. QA ST GR"},
      {"square in user units from a user width", [] { qvplot::ps_quad(1, {.xu = 1, .yu = 1, .wu = 2}); },
       "NP 700. 580. XL 400. 560. QA ST GR"},
      {"tiny corner radius: plain box", [] { qvplot::ps_quad(1, {.rc = 1e-7, .xl = 0, .yb = 0, .w = 20, .h = 10}); },
       "NP 500. 300. XL 200. 100. QA ST GR"},
      {"rounded box", [] { qvplot::ps_quad(1, {.rc = 2, .xl = 0, .yb = 0, .w = 20, .h = 10}); },
       "NP 500. 300. XL 200. 100. 20. QR ST GR"},
      {"rounded box of no size: nothing to round", [] { qvplot::ps_quad(1, {.rc = 1, .xl = 0, .yb = 0}); },
       "NP 500. 300. XL 0. 0. QA ST GR"},
      {"rounded box between two corners of one height: nothing to round",
       [] { qvplot::ps_quad(1, {.xu = 1, .yu = 1, .rc = 1, .xu2 = 3, .yu2 = 1}); }, "NP 700. 580. XL 400. 0. QA ST GR"},
      {"rounded box of a width that is zero as written",
       [] { qvplot::ps_quad(1, {.rc = 1, .xl = 0, .yb = 0, .w = 1e-4, .h = 10}); }, "NP 500. 300. XL 0. 100. QA ST GR"},
      {"box centred on its reference point",
       [] {
         // xc and ym count from the middle of the frame, 100 mm and 70 mm from its corner: 500 +
         // 1000 and 300 + 700. The height is not given and follows the width, 200 units. A ref of
         // 0.5 each way then moves the corner back by half a side, hence the second XL with -100.
         // -100.
         qvplot::ps_quad(1, {.xc = 0, .ym = 0, .w = 20, .ref = {{0.5, 0.5}}});
       },
       "NP 1500. 1000. XL -100. -100. XL 200. 200. QA ST GR"},
      {"box between two corners", [] { qvplot::ps_quad(1, {.xu = 1, .yu = 1, .xu2 = 3, .yu2 = 2}); },
       "NP 700. 580. XL 400. 280. QA ST GR"},
      {"two corners in a rotated system",
       [] { qvplot::ps_quad(1, {.xu = 0, .yu = 0, .xu2 = 0, .yu2 = 1, .angle = pi / 2}); },
       "NP 500. 300. XL 90. RT 280. 0. QA ST GR"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.draw), tokens_of(c.want)) << c.what;
}

// A width set inside a figure is undone on the page by GR, so the recorded state has to return to
// its old values too. If clw stayed at 1.5, the record would no longer match what the interpreter
// uses for the next stroke.
TEST_F(Primitives, CompleteFigureKeepsTheStyle) {
  auto& st = test_support::plot_state();
  const int fi = st.cfi;
  const double fs = st.cfs, lw = st.clw;
  qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 5, .lw = 1.5});
  EXPECT_EQ(st.cfi, fi);
  EXPECT_EQ(st.cfs, fs);
  EXPECT_EQ(st.clw, lw);  // the figure's width ends with its grestore
}

// The cases run in order in one document and depend on it: the first three are the start, middle
// and end of one figure, the last two the start and end of another. Moving one or adding a letter
// in between changes what is open for the next. The line begins 10 mm left of the frame's edge,
// 500 - 100 = 400, and its UT takes the same numbers as its XL.
TEST_F(Primitives, ConnectedFigure) {
  auto& st = test_support::plot_state();
  const double lw = st.clw;
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* want;
  };
  // Begin with an arc, continue with a line, end with an arc that fills and strokes.
  const Case cases[] = {
      {"b: opens the figure, arc end joined by M2L, back to the unplaced state",
       [] { qvplot::ps_arc(1, {.a2 = pi, .xl = 0, .yb = 0, .r = 10, .mode = "b"}); },
       "NP CF 500. 300. XL 0. 0. 100. 0. 180. arc M2L 500. 300. UT"},
      {"c: path only", [] { qvplot::ps_line(1, {.xm1 = -10, .ym1 = 0, .len = 20, .mode = "c"}); },
       "400. 300. XL H 200. 0. L 400. 300. UT"},
      {"e with fill and colour",
       [] {
         // The second half of the circle, from 180 to 360 degrees, about the same centre as the
         // first. Fill and stroke are both asked for on the closing call, where the whole path is
         // there to be painted. Colour and width are what bring ST after the fill; the last case
         // gives the fill alone and has none.
         qvplot::ps_arc(
             1, {.a1 = pi, .a2 = 2 * pi, .xl = 0, .yb = 0, .r = 10, .color = 2, .lw = 0.6, .fill = 5, .mode = "e"});
       },
       "500. 300. XL 0. 0. 100. 180. 360. arc GS 5 SC FI 2 SC 6. LW ST E GR"},
      {"B in upper case, and a fill on a letter other than e keeps the path",
       [] { qvplot::ps_quad(1, {.xl = 0, .yb = 0, .w = 5, .fill = 4, .mode = "B"}); },
       "NP CF 500. 300. XL 50. 50. QA GS 4 SC FI 500. 300. UT"},
      {"e with fill only: no stroke", [] { qvplot::ps_arc(1, {.xl = 0, .yb = 0, .r = 10, .fill = 5, .mode = "e"}); },
       "500. 300. XL 0. 0. 100. 0. 360. arc GS 5 SC FI E GR"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.draw), tokens_of(c.want)) << c.what;
  // Compared only after the last case, so the width of 0.6 set by the first closing call must be
  // gone as well.
  EXPECT_EQ(st.clw, lw) << "the e call restores the style taken by b";
}

TEST_F(Primitives, PendingArrowClipsGoBeforeAFigureWithALetter) {
  auto& st = test_support::plot_state();
  // Two clip outlines on the operand stack, as arrow heads leave them.
  qvplot::ps_out({"{0. 0. M 100. 0. L 100. 100. L CL}", "{200. 0. M 300. 0. L 300. 100. L CL}"});
  // The count is set by hand and must agree with the two procedures just pushed, since it is
  // written as the operand of AC.
  st.noa = 2;
  // NP comes first here, with no AC before it. A figure without a letter must leave both the
  // operand stack and the count as they are, or the clips would be lost to the figure they are
  // meant for.
  EXPECT_EQ(tokens([] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1}); }), "NP 500. 300. XL H 200. 0. L ST GR")
      << "no letter: the clips stay pending";
  EXPECT_EQ(st.noa, 2);
  EXPECT_EQ(tokens([] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "b"}); }),
            "2 AC NP CF 500. 300. XL H 200. 0. L 500. 300. UT");
  // The count goes to zero once AC has been written, so the same clips are not run a second time.
  EXPECT_EQ(st.noa, 0);
  // Ends the figure begun above, which would otherwise stay open. Its tokens start directly with
  // the placement, which shows that the second call with a letter writes no further AC.
  EXPECT_EQ(tokens([] { qvplot::ps_line(1, {.x1 = 1, .y1 = 0, .y2 = 1, .mode = "e"}); }),
            "700. 300. XL H 0. 280. L ST E GR");
}

// Scale factors the page cannot hold or too small to be drawn refuse the figure with an error
// naming them; a cap or join that the interpreter does not know is refused alone, and the rest
// of the call is drawn.
TEST_F(Primitives, ScalesAndLineStylesThePageCannotHold) {
  // An empty want means that the whole figure is refused, an empty error that the call must be
  // silent.
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* want;
    const char* error;
  };
  // The limits apply to the size of a factor, whatever its sign, and also to one worked out from
  // radii: ruy = 1e-20 with rux = 1 on scales of 280 and 200 gives a y factor of 1.4e-20. When sx
  // alone is given, sy follows it, hence 1.E6 twice. With cap 3, the colour and the join are still
  // written and just the LC is left out.
  const Case cases[] = {
      {"ps_line sx too large", [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .sx = 1e300}); }, "",
       "Parameter sx is too large to be written on the page!  Nothing drawn."},
      {"ps_line sy below the floor", [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .sy = 1e-300}); }, "",
       "Parameter sy is too small to be drawn!  Nothing drawn."},
      {"ps_quad sx zero", [] { qvplot::ps_quad(1, {.xl = 0, .yb = 0, .w = 5, .sx = 0}); }, "",
       "Parameter sx is too small to be drawn!  Nothing drawn."},
      {"ps_arc fy too large", [] { qvplot::ps_arc(1, {.xl = 0, .yb = 0, .r = 10, .fy = -1e300}); }, "",
       "Parameter fy is too large to be written on the page!  Nothing drawn."},
      {"ps_arc: a y radius far below the x radius makes the y factor too small",
       [] { qvplot::ps_arc(1, {.xu = 5, .yu = 2, .rux = 1, .ruy = 1e-20}); }, "",
       "Parameter ruy is too small to be drawn!  Nothing drawn."},
      {"a large scale within the page is drawn", [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .sx = 1e6}); },
       "NP 500. 300. XL 1.E6 1.E6 scale H 200. 0. L ST GR", ""},
      {"ps_line cap 3: the rest of the style stays",
       [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .color = 2, .cap = 3, .join = 1}); },
       "NP 500. 300. XL H 200. 0. L 2 SC 1 LJ ST GR", "Parameter cap is not 0, 1 or 2!  Ignored."},
      {"ps_quad join -1", [] { qvplot::ps_quad(1, {.xl = 0, .yb = 0, .w = 5, .join = -1}); },
       "NP 500. 300. XL 50. 50. QA ST GR", "Parameter join is not 0, 1 or 2!  Ignored."},
      {"ps_arc join 2 is kept", [] { qvplot::ps_arc(1, {.a2 = 0.3, .xl = 0, .yb = 0, .r = 10, .join = 2}); },
       "NP 500. 300. XL 0. 0. 100. 0. 17.188734 arc 2 LJ ST GR", ""},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const std::string t = tokens(c.draw);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t, tokens_of(c.want)) << c.what;
    // Tests for an empty string by its first character. An expected message may stand among other
    // text, but where none is expected stderr has to be empty, so an unwanted warning fails the
    // case.
    if (*c.error)
      EXPECT_NE(err.find(c.error), std::string::npos) << c.what << "\n" << err;
    else
      EXPECT_EQ(err, "") << c.what;
  }
}

// Frame -1 and the disabled frame 3 are passed over quietly, unlike a frame that was never set up,
// which ends the program in PrimitivesFatal.
TEST_F(Primitives, SkippedFramesWriteNothing) {
  const int depth = qvutil::trace_depth();
  EXPECT_EQ(tokens([] {
              for (int n : {-1, 3}) {
                qvplot::ps_line(n, {.x1 = 0, .y1 = 0, .x2 = 1});
                qvplot::ps_arc(n, {.r = 1});
                qvplot::ps_quad(n, {.w = 1});
              }
            }),
            "");
  // The calls return early here, and even so each must leave the trace as deep as it found it.
  EXPECT_EQ(qvutil::trace_depth(), depth);
}

// The figures open on the page decide what an end writes: an end with no open figure writes
// nothing, a figure whose start was refused is dropped whole with the one error, and a figure
// whose end was refused is still ended. Each case in a fresh process and document.
TEST(FigureBookkeeping, EndsWriteOnlyWhatIsOpen) {
  using qvplot::ps_arc;
  using qvplot::ps_arrow;
  using qvplot::ps_line;
  using qvplot::ps_plot;
  using qvplot::ps_quad;
  // Static, so that the lambdas below can use it with an empty capture list.
  static const std::array<std::array<double, 2>, 2> pts = {{{1, 1}, {2, 1}}};
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* want;                  // tokens written
    const char* error;                 // text of the errors, in order ("" none)
  };
  const char* no_figure = "No figure is open to be ended!  Nothing drawn.";
  // Besides its own tokens, each case is judged by what a later call may still write: several end
  // with a figure that has to come out whole after something was refused or dropped.
  const Case cases[] = {
      {"ps_line e alone", [] { ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "e"}); }, "", no_figure},
      {"ps_quad e alone", [] { ps_quad(1, {.xl = 0, .yb = 0, .w = 5, .mode = "e"}); }, "", no_figure},
      {"ps_arc e alone", [] { ps_arc(1, {.xl = 0, .yb = 0, .r = 5, .mode = "E"}); }, "", no_figure},
      {"ps_plot e alone", [] { ps_plot(1, 2, {.xy = pts, .mode = "e"}); }, "", no_figure},
      {"ps_arrow e alone, with its shaft", [] { ps_arrow(1, 5, {.x = 2, .y = 1, .ll = 10, .mode = "e"}); }, "",
       no_figure},
      {"a second e after one b",
       [] {
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "b"});
         ps_line(1, {.x1 = 1, .y1 = 0, .y2 = 1, .mode = "e"});
         // The two calls before make a complete figure, up to E GR. This one finds nothing open,
         // so it adds the error and no token.
         ps_line(1, {.x1 = 1, .y1 = 1, .x2 = 0, .mode = "e"});
       },
       "NP CF 500. 300. XL H 200. 0. L 500. 300. UT 700. 300. XL H 0. 280. L ST E GR", no_figure},
      {"a refused start drops the figure's pieces and its end, the next figure is whole",
       [] {
         // A y1 of 1e43 has the start refused. The next three pieces and the closing quad are then
         // dropped without errors of their own, though each would be valid alone. That e also ends
         // the dropping: the start after it opens a normal figure, and its tokens are the only
         // ones written.
         ps_line(1, {.x1 = 0, .y1 = 1e43, .x2 = 1, .mode = "b"});
         ps_plot(1, 2, {.xy = pts, .mode = "c"});
         ps_arc(1, {.xl = 0, .yb = 0, .r = 5, .mode = "c"});
         ps_arrow(1, 5, {.x = 2, .y = 1, .mode = "c"});
         ps_quad(1, {.xl = 0, .yb = 0, .w = 5, .fill = 2, .mode = "e"});
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "b"});
         ps_line(1, {.x1 = 1, .y1 = 0, .y2 = 1, .mode = "e"});
       },
       "NP CF 500. 300. XL H 200. 0. L 500. 300. UT 700. 300. XL H 0. 280. L ST E GR",
       "Parameter y1 is too large to be written on the page!  Nothing drawn."},
      {"a figure begun inside a refused one is dropped with it",
       [] {
         // Two starts are matched by two ends, and none of the four calls writes anything. The
         // last line has no letter and is drawn as usual, so nothing of the refused figure is left
         // over.
         ps_arrow(1, 5, {.x = 2, .y = std::numeric_limits<double>::infinity(), .mode = "b"});
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "b"});
         ps_line(1, {.x1 = 1, .y1 = 0, .y2 = 1, .mode = "e"});
         ps_line(1, {.x1 = 1, .y1 = 1, .x2 = 0, .mode = "e"});
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1});
       },
       "NP 500. 300. XL H 200. 0. L ST GR", "Parameter y is not a finite number!  Nothing drawn."},
      {"a refused end still ends the figure",
       [] {
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "b"});
         // The end point is refused, so there is no segment and no ST, but E GR is still written.
         // Without it the CF and the saved graphics state of the start would stay open, and the
         // line that follows would be drawn inside them.
         ps_line(1, {.x1 = 1, .y1 = 0, .y2 = 1e40, .mode = "e"});
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1});
       },
       "NP CF 500. 300. XL H 200. 0. L 500. 300. UT E GR NP 500. 300. XL H 200. 0. L ST GR",
       "Parameter y2 is too large to be written on the page!  Nothing drawn."},
      {"a path begun with s has no connected-figure dictionary to end",
       [] {
         // The mode s writes NP without CF, so its end has ST GR with no E between them. It still
         // counts as open, and the e gives no error.
         ps_plot(1, 2, {.xy = pts, .mode = "s"});
         ps_plot(1, 2, {.xy = pts, .mode = "e"});
       },
       "NP 500. 300. XL 200. 280. M 200. 0. 1 PL 500. 300. UT 500. 300. XL 200. 280. M 200. 0. 1 PL ST GR", ""},
      {"an arrow with a shaft and no letter is one figure",
       [] { ps_arrow(1, 5, {.x = 2, .y = 1, .ll = 10}); },
       "NP CF 900. 580. XL 50. 25. 0. 4.47 AH 0 LC 0 LJ 20.01 ML MS 900. 580. UT { 900. 580. XL 56.47 27. 0. 2. AB"
       " 900. 580. UT } 1 AC 900. 580. XL H -100. 0. L ST E GR",
       ""},
  };
  int k = 0;
  for (const auto& c : cases) {
    // The running number gives each case a document name of its own, from figure_1 on.
    test_support::with_document("figure_" + std::to_string(++k), [&c](test_support::PsCapture& doc) {
      qvplot::ps_frame(1, 0, 0, 10, 5);
      // Marked after the frame is set up, so that only the output of the case is compared.
      doc.mark();
      // Runs the calls as well as collecting their messages, so it must come before the tokens are
      // read.
      const auto m = test_support::messages_of(c.draw);
      EXPECT_EQ(test_support::joined(doc.tokens_since()), test_support::tokens_of(c.want)) << c.what;
      const std::string error = c.error;
      // One error, however many calls the dropped figure had.
      const std::size_t at = m.others.find(error);
      // The error occurs exactly once when the first and the last place it is found are the same.
      // An empty string is found anywhere, so a case without an error is tested by the absence of
      // messages instead.
      EXPECT_TRUE(error.empty() ? m.others.empty() : at != std::string::npos && at == m.others.rfind(error))
          << c.what << "\n" << m.others;
    });
  }
}

// A fatal check ends the document before the process: the file the failing run wrote is
// complete PostScript.
TEST(PrimitivesFatal, EndTheDocumentAndTheRun) {
  struct Case {
    std::function<void()> draw;
    // A regular expression matched against the stderr of the child process, which is why full
    // stops and brackets are escaped. The patterns for x2 and y2 stop right after the digit and
    // leave open how the number goes on.
    const char* message;
  };
  // Frames 4 and 40 are never set up, frame 1 is linear and frame 5 logarithmic on both axes. On
  // frame 5 a coordinate or a size in user units has to be above zero, as a logarithm needs; the
  // cases try both zero and negative values.
  const Case cases[] = {
      {[] { qvplot::ps_line(4, {.x1 = 0, .y1 = 0, .x2 = 1}); }, "A frame #4 has not yet been set up!"},
      {[] { qvplot::ps_quad(40, {.w = 1}); }, "A frame #40 has not yet been set up!"},
      {[] { qvplot::ps_arc(1, {.xl = 0, .yb = 0}); }, "Radius of arc is <= 0\\.!"},
      {[] { qvplot::ps_arc(5, {.xu = 10, .yu = 10, .rux = 0}); }, "Logarithmic x scale but rux <= 0\\. !"},
      {[] { qvplot::ps_arc(5, {.xu = 10, .yu = 10, .ruy = -1}); }, "Logarithmic y scale but ruy <= 0\\. !"},
      {[] { qvplot::ps_quad(5, {.xu = 10, .yu = 10, .wu = 0}); }, "Logarithmic x scale but wu <= 0\\. !"},
      {[] { qvplot::ps_quad(5, {.xu = 10, .yu = 10, .hu = -2}); }, "Logarithmic y scale but hu <= 0\\. !"},
      {[] { qvplot::ps_line(5, {.x1 = 10, .y1 = 10, .x2 = 0, .y2 = 10}); },
       "With log scale user coordinates must be positive! \\(x2 = 0"},
      {[] { qvplot::ps_line(5, {.x1 = 10, .y1 = 10, .x2 = 10, .y2 = -1}); },
       "With log scale user coordinates must be positive! \\(y2 = -1"},
  };
  test_support::fresh_dir("prim_fatal");
  int k = 0;
  for (const auto& c : cases) {
    // Each case writes to its own file, f1, f2 and so on, so the checks after the run cannot pass
    // on a file left by an earlier case.
    const std::string name = "prim_fatal/f" + std::to_string(++k);
    // The block runs in a child process, so the document and both frames are set up anew for each
    // case, and the parent never has one open. The child must end with exit code 3 as well as with
    // the message.
    EXPECT_EXIT(
        {
          qvplot::PsInitArgs init;
          init.fileout = name;
          qvplot::ps_init(init);
          qvplot::ps_frame(1, 0, 0, 10, 5);
          qvplot::PsFrameArgs logarithmic;
          logarithmic.logx = 1;
          logarithmic.logy = 1;
          qvplot::ps_frame(5, 1, 1, 1000, 1000, logarithmic);
          c.draw();
        },
        testing::ExitedWithCode(3), c.message)
        << c.message;
    EXPECT_RENDERS(name + ".ps");
    // A file cut off after its last figure might still render, so the closing line is checked too:
    // it shows that the document was finished before the process ended.
    EXPECT_TRUE(test_support::read_file(name + ".ps").ends_with("%%EOF\n")) << name;
  }
}

}  // namespace
