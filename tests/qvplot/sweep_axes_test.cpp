// Hostile caller values for the axes, arrows, grids and the contour's colour bar: every
// numeric, integer and text parameter of ps_axis, ps_arrow, ps_grid and ps_contour in turn,
// each case in a fresh document that must end with %%EOF and render.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/value_sweep.hpp"

namespace {

namespace sweep = test_support::sweep;
using sweep::Case;

// A case for each value of T, the value handed to call.
template <class T, class Call>
void vary_value(std::vector<Case>& cases, const std::string& what, Call call) {
  // The lambda copies both v and call, because it runs later, in run_cases, when the loop variable
  // is gone. The name joins the parameter and the value, so a failing case can be told from the
  // rest.
  for (const T& v : sweep::values_of<T>()) cases.push_back({what + " = " + sweep::name_of(v), [v, call] { call(v); }});
}

// Sweeps three starting sets, as a value may meet different code depending on what else is given:
// axes on the frame, a free logarithmic axis and an axis with its own texts.
TEST(SweepAxes, Axis) {
  std::vector<Case> cases;
  const auto axis = [](const qvplot::PsAxisArgs& a) { qvplot::ps_axis(a); };
  const qvplot::PsAxisArgs frame_axes{.n = 1, .axes = "XYxy", .gcolor = 14};
  // The range from 1 to 1000 spans three decades and is positive, so the starting set is valid for
  // a logarithm and only the swept value can upset it.
  const qvplot::PsAxisArgs free_log{.n = 1,
                                    .dx = 10,
                                    .dy = 10,
                                    .len = 80,
                                    .beg = 1,
                                    .end = 1000,
                                    .log = 1,
                                    .angle = 0.3,
                                    .title = "Log",
                                    .unit = "mm",
                                    .axes = "Aa"};
  // Three texts go with three positions, 10, 50 and 90, so the set is consistent before a member
  // is changed.
  const qvplot::PsAxisArgs texts{.n = 1,
                                 .tltext = "a;b;c",
                                 .tlpos = std::vector<double>{10, 50, 90},
                                 .ltics = std::vector<double>{25, 75},
                                 .title = "Texts",
                                 .axes = "X"};
  // The first element is spelled out as std::pair to fix the type of the list; the other two are
  // converted to it.
  for (const auto& [label, base] :
       {std::pair{"ps_axis", frame_axes}, {"ps_axis free log", free_log}, {"ps_axis texts", texts}}) {
    // Changes one listed member at a time and leaves the others as in base. tlpos and ltics are
    // not in the list because they hold several values; the loop below handles them. A new numeric
    // or text member of PsAxisArgs has to be added here to be swept.
    SWEEP_MEMBERS(
        cases, label, base, axis, qvplot::PsAxisArgs, &qvplot::PsAxisArgs::n, &qvplot::PsAxisArgs::dx,
        &qvplot::PsAxisArgs::dy, &qvplot::PsAxisArgs::len, &qvplot::PsAxisArgs::beg, &qvplot::PsAxisArgs::end,
        &qvplot::PsAxisArgs::log, &qvplot::PsAxisArgs::angle, &qvplot::PsAxisArgs::an, &qvplot::PsAxisArgs::tm,
        &qvplot::PsAxisArgs::fs_at, &qvplot::PsAxisArgs::fs_tl, &qvplot::PsAxisArgs::dist, &qvplot::PsAxisArgs::ex_tl,
        &qvplot::PsAxisArgs::d_tl, &qvplot::PsAxisArgs::a_tl, &qvplot::PsAxisArgs::tltext, &qvplot::PsAxisArgs::d_tm,
        &qvplot::PsAxisArgs::tmlen, &qvplot::PsAxisArgs::title, &qvplot::PsAxisArgs::unit, &qvplot::PsAxisArgs::axes,
        &qvplot::PsAxisArgs::xu, &qvplot::PsAxisArgs::yu, &qvplot::PsAxisArgs::color, &qvplot::PsAxisArgs::font,
        &qvplot::PsAxisArgs::fontname, &qvplot::PsAxisArgs::lw, &qvplot::PsAxisArgs::pattern,
        &qvplot::PsAxisArgs::gcolor, &qvplot::PsAxisArgs::glw, &qvplot::PsAxisArgs::gpat);
    // The value lists: each value of the list in turn among ordinary ones.
    for (double v : sweep::reals()) {
      // One working copy serves two cases. Each lambda captures it by value when it is pushed, so
      // later changes to it do not reach the case already stored.
      qvplot::PsAxisArgs a = base;
      a.tlpos = std::vector<double>{10, v, 90};
      // The texts set brings its own tltext; the other two get three texts here, one for each of
      // the three positions.
      if (!a.tltext) a.tltext = "a;b;c";
      cases.push_back({std::string(label) + " tlpos[1] = " + sweep::name_of(v), [a] { qvplot::ps_axis(a); }});
      // Takes back tlpos and the added tltext, so that the next case differs from base in ltics
      // alone.
      a = base;
      a.ltics = std::vector<double>{v, 50};
      cases.push_back({std::string(label) + " ltics[0] = " + sweep::name_of(v), [a] { qvplot::ps_axis(a); }});
    }
  }
  // Nothing has been drawn up to this point; the cases were only collected.
  sweep::run_cases("sweep_axis", cases);
}

TEST(SweepAxes, Arrow) {
  std::vector<Case> cases;
  // Static, so that the lambdas further down can use ys and xy without capturing them, and so that
  // the data outlive each case that refers to them.
  static const std::vector<double> xs{10, 30, 60}, ys{10, 40, 20};
  static const std::array<std::array<double, 2>, 3> xy{{{10, 10}, {30, 40}, {60, 20}}};
  // The count and the length are plain parameters and not members of PsArrowArgs. They stay at 1
  // and 5 here and are varied on their own below.
  const auto arrow = [](const qvplot::PsArrowArgs& a) { qvplot::ps_arrow(1, 5, a); };
  // The three sets place the head in different ways: at a given point and angle, at an element of
  // two coordinate vectors, and at an element of an array of points. k counts from 1, so k = 2 on
  // the curve means the point (30, 40).
  const qvplot::PsArrowArgs at_point{.x = 50, .y = 50, .angle = 0.4, .wd = 0.5, .sg = 0.2, .ll = 20};
  const qvplot::PsArrowArgs on_curve{.xv = xs, .yv = ys, .k = 2, .lw = 0.3, .fill = 2};
  const qvplot::PsArrowArgs on_points{.angle = -0.2, .xy = xy, .k = 3, .color = 4};
  for (const auto& [label, base] :
       {std::pair{"ps_arrow", at_point}, {"ps_arrow curve", on_curve}, {"ps_arrow points", on_points}}) {
    SWEEP_MEMBERS(cases, label, base, arrow, qvplot::PsArrowArgs, &qvplot::PsArrowArgs::x, &qvplot::PsArrowArgs::y,
                  &qvplot::PsArrowArgs::angle, &qvplot::PsArrowArgs::wd, &qvplot::PsArrowArgs::sg,
                  &qvplot::PsArrowArgs::ll, &qvplot::PsArrowArgs::k, &qvplot::PsArrowArgs::color,
                  &qvplot::PsArrowArgs::lw, &qvplot::PsArrowArgs::pattern, &qvplot::PsArrowArgs::clip,
                  &qvplot::PsArrowArgs::fill, &qvplot::PsArrowArgs::mode);
    // Captured by value below, so each stored case owns its arguments and does not depend on the
    // list the loop runs over.
    const qvplot::PsArrowArgs b = base;
    vary_value<double>(cases, std::string(label) + " lh", [b](double lh) { qvplot::ps_arrow(1, lh, b); });
    vary_value<int>(cases, std::string(label) + " n", [b](int n) { qvplot::ps_arrow(n, 5, b); });
  }
  // Curve points: each value at the element the head points at and at its neighbour.
  for (double v : sweep::reals()) {
    // With k = 2 in the curve call the head is at index 1 and its neighbour at 0; with k = 1 in
    // the points call it is the other way round.
    for (std::size_t k : {0, 1}) {
      cases.push_back({"ps_arrow xv[" + std::to_string(k) + "] = " + sweep::name_of(v), [v, k] {
                         // The vector is built inside the case and so lives until ps_arrow has
                         // returned.
                         std::vector<double> x{10, 30, 60};
                         x[k] = v;
                         qvplot::ps_arrow(1, 5, {.xv = x, .yv = ys, .k = 2});
                       }});
      cases.push_back({"ps_arrow xy[" + std::to_string(k) + "] = " + sweep::name_of(v), [v, k] {
                         std::array<std::array<double, 2>, 3> p = xy;
                         // Changes the second coordinate, while the curve case above changes the
                         // first, so both directions meet each value. The change is made to a
                         // copy, as xy is shared by the other cases.
                         p[k][1] = v;
                         // The negative length combines the other sign with each hostile point.
                         qvplot::ps_arrow(1, -5, {.xy = p, .k = 1});
                       }});
    }
  }
  sweep::run_cases("sweep_arrow", cases);
}

TEST(SweepAxes, Grid) {
  std::vector<Case> cases;
  const auto grid = [](const qvplot::PsGridArgs& a) { qvplot::ps_grid(1, a); };
  // Leaves vb and ve unset, so sweeping one of them tests it without the other. In the mapped set
  // the other end stays at 0 or 10.
  const qvplot::PsGridArgs lists{.x = "10,20:+10,90", .y = "5:*2,80", .color = 3, .lw = 0.2, .pattern = 1};
  const qvplot::PsGridArgs mapped{.x = "0:+1,10", .y = "1,2,3", .vb = 0, .ve = 10};
  for (const auto& [label, base] : {std::pair{"ps_grid", lists}, {"ps_grid mapped", mapped}}) {
    SWEEP_MEMBERS(cases, label, base, grid, qvplot::PsGridArgs, &qvplot::PsGridArgs::x, &qvplot::PsGridArgs::y,
                  &qvplot::PsGridArgs::color, &qvplot::PsGridArgs::lw, &qvplot::PsGridArgs::pattern,
                  &qvplot::PsGridArgs::vb, &qvplot::PsGridArgs::ve);
    const qvplot::PsGridArgs b = base;
    // n is a parameter of ps_grid itself, so SWEEP_MEMBERS cannot reach it.
    vary_value<int>(cases, std::string(label) + " n", [b](int n) { qvplot::ps_grid(n, b); });
  }
  // Value lists with hostile numbers in them.
  for (const char* list : {"1e300,2", "-1e300:+1", "nan,1", "inf", "1:+1e-300", "1:*1e300", "1:/0", "0:*0", "1:+0",
                           "5:-1e-300", ",,,", ":", "1:*-1", "1e-300:*10"})
    cases.push_back({std::string("ps_grid x = ") + list, [list] { qvplot::ps_grid(1, {.x = list, .y = list}); }});
  sweep::run_cases("sweep_grid", cases);
}

TEST(SweepAxes, ContourBar) {
  std::vector<Case> cases;
  // A hill on a 5 x 5 grid, filled with a palette and its colour bar right of the frame.
  static const std::vector<double> z = {0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 2, 4, 2, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0};
  // All four levels lie between the grid's lowest value, 0, and its highest, 4, so each of them
  // crosses the hill.
  static const std::vector<double> levels = {0.5, 1.5, 2.5, 3.5};
  const auto contour = [](const qvplot::PsContourArgs& a) { qvplot::ps_contour(1, 5, 5, z, levels, a); };
  const qvplot::PsContourArgs palette{.ptype = 1, .bar = 8, .axis = 1};
  SWEEP_MEMBERS(cases, "ps_contour", palette, contour, qvplot::PsContourArgs, &qvplot::PsContourArgs::ptype,
                &qvplot::PsContourArgs::bar, &qvplot::PsContourArgs::axis);
  // z keeps its 25 values while nx changes, so for an nx other than 5 the stated size no longer
  // agrees with the data. The same holds for ny in the next call.
  vary_value<int>(cases, "ps_contour nx",
                  [](int nx) { qvplot::ps_contour(1, nx, 5, z, levels, {.ptype = 1, .bar = 8}); });
  vary_value<int>(cases, "ps_contour ny",
                  [](int ny) { qvplot::ps_contour(1, 5, ny, z, levels, {.ptype = 1, .bar = 8}); });
  vary_value<int>(cases, "ps_contour n", [](int n) { qvplot::ps_contour(n, 5, 5, z, levels, {.ptype = 1, .bar = 8}); });
  // Each value as a level (the bar's axis runs from the first to the last) and in the grid.
  for (double v : sweep::reals()) {
    // Indices 0 and 3 are the first and last of the four levels, the two ends of the bar's axis. A
    // large value at 0 or a small one at 3 also breaks the rising order of the levels.
    for (std::size_t k : {0, 3}) {
      cases.push_back({"ps_contour levels[" + std::to_string(k) + "] = " + sweep::name_of(v), [v, k] {
                         std::vector<double> l = levels;
                         l[k] = v;
                         qvplot::ps_contour(1, 5, 5, z, l, {.ptype = 2, .bar = 8});
                       }});
    }
    // Index 12 is 2 * 5 + 2, the centre of the 5 x 5 grid and the top of the hill, so the value
    // touches the four cells around it.
    cases.push_back({"ps_contour z[12] = " + sweep::name_of(v), [v] {
                       // A copy, because z is shared by the other contour cases.
                       std::vector<double> g = z;
                       g[12] = v;
                       qvplot::ps_contour(1, 5, 5, g, levels, {.ptype = 1, .bar = 8});
                     }});
  }
  sweep::run_cases("sweep_contour", cases);
}

}  // namespace
