// Hostile caller values for the drawing primitives, the curve plot, the graphics state and
// the dash patterns: every numeric, integer and text parameter in turn takes each value of the
// sweep, one child and one document a case, and every document must end whole and render.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/value_sweep.hpp"

namespace {

namespace sw = test_support::sweep;
using qvplot::PsArcArgs;
using qvplot::PsLineArgs;
using qvplot::PsPlotArgs;
using qvplot::PsQuadArgs;
using qvplot::PsSetArgs;

// A line drawn after a change of the graphics state, so that the state is used.
void line_after() { qvplot::ps_line(1, {.x1 = 10, .y1 = 10, .x2 = 60, .y2 = 40}); }

// Cases for the frame number: each integer of the sweep.
template <class Call>
void vary_frame(std::vector<sw::Case>& cases, const std::string& routine, Call call) {
  for (int n : sw::ints()) cases.push_back({routine + " n = " + sw::name_of(n), [n, call] { call(n); }});
}

TEST(SweepPrimitives, Line) {
  std::vector<sw::Case> cases;
  const PsLineArgs base{.x1 = 10, .y1 = 10, .x2 = 50, .y2 = 60};
  auto call = [](const PsLineArgs& a) { qvplot::ps_line(1, a); };
  SWEEP_MEMBERS(cases, "ps_line", base, call, PsLineArgs, &PsLineArgs::x1, &PsLineArgs::y1, &PsLineArgs::x2,
                &PsLineArgs::y2, &PsLineArgs::xm1, &PsLineArgs::ym1, &PsLineArgs::xm2, &PsLineArgs::ym2,
                &PsLineArgs::dx, &PsLineArgs::dy, &PsLineArgs::len, &PsLineArgs::angle, &PsLineArgs::shear,
                &PsLineArgs::sx, &PsLineArgs::sy, &PsLineArgs::color, &PsLineArgs::lw, &PsLineArgs::pattern,
                &PsLineArgs::cap, &PsLineArgs::join, &PsLineArgs::miter, &PsLineArgs::clip, &PsLineArgs::fill,
                &PsLineArgs::closed, &PsLineArgs::mode);
  vary_frame(cases, "ps_line", [base](int n) { qvplot::ps_line(n, base); });
  sw::run_cases("sweep_line", cases);
}

TEST(SweepPrimitives, Arc) {
  std::vector<sw::Case> cases;
  const PsArcArgs base{.xu = 50, .yu = 50, .a2 = 3, .r = 10};
  auto call = [](const PsArcArgs& a) { qvplot::ps_arc(1, a); };
  SWEEP_MEMBERS(cases, "ps_arc", base, call, PsArcArgs, &PsArcArgs::xu, &PsArcArgs::yu, &PsArcArgs::rux,
                &PsArcArgs::a1, &PsArcArgs::a2, &PsArcArgs::xl, &PsArcArgs::xc, &PsArcArgs::xr, &PsArcArgs::dx,
                &PsArcArgs::yb, &PsArcArgs::ym, &PsArcArgs::yt, &PsArcArgs::dy, &PsArcArgs::r, &PsArcArgs::ruy,
                &PsArcArgs::angle, &PsArcArgs::shear, &PsArcArgs::fx, &PsArcArgs::fy, &PsArcArgs::color,
                &PsArcArgs::lw, &PsArcArgs::pattern, &PsArcArgs::cap, &PsArcArgs::join, &PsArcArgs::miter,
                &PsArcArgs::clip, &PsArcArgs::fill, &PsArcArgs::closed, &PsArcArgs::mode);
  vary_frame(cases, "ps_arc", [base](int n) { qvplot::ps_arc(n, base); });
  sw::run_cases("sweep_arc", cases);
}

TEST(SweepPrimitives, Quad) {
  std::vector<sw::Case> cases;
  const PsQuadArgs base{.xu = 30, .yu = 30, .rc = 2, .w = 20, .h = 10};
  auto call = [](const PsQuadArgs& a) { qvplot::ps_quad(1, a); };
  SWEEP_MEMBERS(cases, "ps_quad", base, call, PsQuadArgs, &PsQuadArgs::xu, &PsQuadArgs::yu, &PsQuadArgs::wu,
                &PsQuadArgs::hu, &PsQuadArgs::rc, &PsQuadArgs::xl, &PsQuadArgs::xc, &PsQuadArgs::xr,
                &PsQuadArgs::dx, &PsQuadArgs::yb, &PsQuadArgs::ym, &PsQuadArgs::yt, &PsQuadArgs::dy,
                &PsQuadArgs::w, &PsQuadArgs::h, &PsQuadArgs::xu2, &PsQuadArgs::yu2, &PsQuadArgs::angle,
                &PsQuadArgs::shear, &PsQuadArgs::sx, &PsQuadArgs::sy, &PsQuadArgs::color, &PsQuadArgs::lw,
                &PsQuadArgs::pattern, &PsQuadArgs::join, &PsQuadArgs::miter, &PsQuadArgs::clip,
                &PsQuadArgs::fill, &PsQuadArgs::mode);
  // The reference point inside the box, each coordinate in turn.
  for (int k = 0; k < 2; ++k)
    for (double v : sw::reals()) {
      PsQuadArgs a = base;
      a.ref = std::array{0.5, 0.5};
      (*a.ref)[static_cast<std::size_t>(k)] = v;
      cases.push_back({"ps_quad ref(" + std::to_string(k + 1) + ") = " + sw::name_of(v), [a] { qvplot::ps_quad(1, a); }});
    }
  vary_frame(cases, "ps_quad", [base](int n) { qvplot::ps_quad(n, base); });
  sw::run_cases("sweep_quad", cases);
}

// The curve's points live beside the cases that use them.
const std::vector<std::array<double, 2>>& points() {
  static const std::vector<std::array<double, 2>> p = {{10, 10}, {40, 60}, {70, 20}};
  return p;
}

// The members of ps_plot that take single values and shape a curve, and those that only
// symbols use (with a symbol given, the curve's members draw symbols instead).
void curve_members(std::vector<sw::Case>& cases, const std::string& routine, const PsPlotArgs& base) {
  auto call = [](const PsPlotArgs& a) { qvplot::ps_plot(1, 3, a); };
  SWEEP_MEMBERS(cases, routine, base, call, PsPlotArgs, &PsPlotArgs::x0, &PsPlotArgs::y0, &PsPlotArgs::dx,
                &PsPlotArgs::dy, &PsPlotArgs::color, &PsPlotArgs::lw, &PsPlotArgs::pattern, &PsPlotArgs::cap,
                &PsPlotArgs::join, &PsPlotArgs::miter, &PsPlotArgs::clip, &PsPlotArgs::fill, &PsPlotArgs::closed,
                &PsPlotArgs::angle, &PsPlotArgs::shear, &PsPlotArgs::sx, &PsPlotArgs::sy, &PsPlotArgs::nsp,
                &PsPlotArgs::mode);
}
void symbol_members(std::vector<sw::Case>& cases, const std::string& routine, const PsPlotArgs& base) {
  auto call = [](const PsPlotArgs& a) { qvplot::ps_plot(1, 3, a); };
  SWEEP_MEMBERS(cases, routine, base, call, PsPlotArgs, &PsPlotArgs::symbol, &PsPlotArgs::sfont,
                &PsPlotArgs::fontname, &PsPlotArgs::size, &PsPlotArgs::slw);
}

TEST(SweepPrimitives, PlotCurve) {
  std::vector<sw::Case> cases;
  curve_members(cases, "ps_plot curve", PsPlotArgs{.xy = points()});
  // The point count, in a set-up frame and in one that ps_plot sets up from the data.
  for (int np : sw::ints()) {
    cases.push_back({"ps_plot np = " + sw::name_of(np), [np] { qvplot::ps_plot(1, np, {.xy = points()}); }});
    cases.push_back({"ps_plot np = " + sw::name_of(np) + " in frame 2",
                     [np] { qvplot::ps_plot(2, np, {.xy = points()}); }});
  }
  vary_frame(cases, "ps_plot", [](int n) { qvplot::ps_plot(n, 3, {.xy = points()}); });
  // One value of the data: in the points, in xv and in yv, in a set-up frame and in frame 2,
  // which ps_plot sets up from the data.
  for (double v : sw::reals())
    for (int n : {1, 2}) {
      const std::string at = " = " + sw::name_of(v) + " in frame " + std::to_string(n);
      cases.push_back({"ps_plot xy" + at, [v, n] {
                         std::vector<std::array<double, 2>> p = points();
                         p[1][1] = v;
                         qvplot::ps_plot(n, 3, {.xy = p});
                       }});
      cases.push_back({"ps_plot xv" + at, [v, n] {
                         const std::vector<double> x = {10, v, 70}, y = {10, 60, 20};
                         qvplot::ps_plot(n, 3, {.xv = x, .yv = y});
                       }});
      cases.push_back({"ps_plot yv" + at, [v, n] {
                         const std::vector<double> x = {10, 40, 70}, y = {v, 60, 20};
                         qvplot::ps_plot(n, -3, {.xv = x, .yv = y});
                       }});
    }
  sw::run_cases("sweep_plot_curve", cases);
}

// The symbol of 100000 characters costs the interpreter half a minute for the outline that
// centres it; the other cases take milliseconds each.
TEST(SweepPrimitives, PlotSymbols) {
  std::vector<sw::Case> cases;
  const PsPlotArgs base{.xy = points(), .symbol = "l", .size = 3};
  curve_members(cases, "ps_plot symbols", base);
  symbol_members(cases, "ps_plot symbols", base);
  sw::run_cases("sweep_plot_symbols", cases);
}

TEST(SweepPrimitives, GraphicsState) {
  std::vector<sw::Case> cases;
  auto call = [](const PsSetArgs& a) {
    qvplot::ps_set(a);
    line_after();
    qvplot::ps_text(1, {.text = "Text", .xu = 20, .yu = 50});
  };
  const PsSetArgs base{};
  SWEEP_MEMBERS(cases, "ps_set", base, call, PsSetArgs, &PsSetArgs::color, &PsSetArgs::font,
                &PsSetArgs::fontname, &PsSetArgs::size, &PsSetArgs::lw, &PsSetArgs::pattern, &PsSetArgs::cap,
                &PsSetArgs::join, &PsSetArgs::miter, &PsSetArgs::sr, &PsSetArgs::prt);
  sw::run_cases("sweep_set", cases);
}

// The three parameters of ps_pattern, as an argument struct for the sweep.
struct PatternArgs {
  std::optional<std::string> pattern{};
  std::optional<int> index{}, use{};
};

TEST(SweepPrimitives, Pattern) {
  std::vector<sw::Case> cases;
  auto call = [](const PatternArgs& a) {
    qvplot::ps_pattern(a.pattern, a.index, a.use);
    line_after();
  };
  const PatternArgs base{.pattern = "[5 5]", .use = 1};
  SWEEP_MEMBERS(cases, "ps_pattern", base, call, PatternArgs,
                &PatternArgs::pattern, &PatternArgs::index, &PatternArgs::use);
  sw::run_cases("sweep_pattern", cases);
}

}  // namespace
