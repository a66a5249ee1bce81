// Surface outlines: arcs and lines, whole or between two points, strokes and path pieces,
// compared with the plot-package calls they must make.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "lucetra/lucetra.hpp"
#include "lucetra/outline/plosic.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_layout.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using lucetra::detail::plosic;
using test_support::add_component;
using test_support::add_surface;
using test_support::layout;
using test_support::layout_drawing;

constexpr double pi = std::numbers::pi;

std::string written(test_support::LayoutDocument& doc, const std::function<void()>& calls) {
  doc.mark();
  calls();
  return test_support::joined(test_support::ps_tokens(doc.since()));
}

// A run with two frames; outlines are drawn in frame 2.
void start_run() {
  lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
  lucetra::lq_frame(-100, -100, 100, 100, {.scale = 0.5});
  lucetra::lq_frame(-50, -50, 50, 50, {.xp = 140.0, .scale = 1.0});
  layout_drawing().ifrm = 2;
}

TEST(SurfaceOutline, ArcsAndLines) {
  auto child = test_support::run_layout_child("plosic_shapes", [] {
    start_run();
    add_component();
    const int flat = add_surface({.x = 5, .y = 0, .ag = 0, .rd = 1});            // points 2 (5,-1), 3 (5,1)
    const int nearly = add_surface({.x = 0, .y = 10, .ag = 0.3, .rd = 4, .c = 5e-5});
    const int bent = add_surface({.x = 0, .y = -10, .ag = 0.3, .rd = 4, .c = 1e-4});
    const int convex = add_surface({.x = 20, .y = 0, .ag = pi / 2, .rd = 6, .c = 0.05});
    const int concave = add_surface({.x = -20, .y = 0, .ag = pi / 2, .rd = 6, .c = -0.05});
    test_support::LayoutDocument doc("t.ps");
    const auto& s = layout();
    const auto line_of = [&](int i) {
      const auto& f = s.sf(i);
      return written(doc, [&] { qvplot::ps_line(2, {.x1 = f.xo[2], .y1 = f.yo[2], .x2 = f.xo[1], .y2 = f.yo[1]}); });
    };
    // An arc: centre 1/c along the normal, from the angle of +h to that of -h.
    const auto arc_of = [&](int i, double a1, double a2) {
      const auto& f = s.sf(i);
      const double r = 1 / f.c[0];
      return written(doc, [&] {
        qvplot::ps_arc(2, {.xu = f.x + r * std::cos(f.ag), .yu = f.y + r * std::sin(f.ag), .rux = std::abs(r), .a1 = a1, .a2 = a2});
      });
    };
    EXPECT_EQ(written(doc, [&] { plosic(flat); }),
              written(doc, [] { qvplot::ps_line(2, {.x1 = 5, .y1 = 1, .x2 = 5, .y2 = -1}); }));
    EXPECT_EQ(written(doc, [&] { plosic(nearly); }), line_of(nearly));
    const double q = std::asin(4e-4 * 1);
    EXPECT_EQ(written(doc, [&] { plosic(bent); }), arc_of(bent, 0.3 + pi - std::asin(4 * 1e-4), 0.3 + pi + q));
    // Positive curvature: counterclockwise (the end angle is the larger); negative: clockwise.
    const double a = std::asin(6 * 0.05);
    EXPECT_EQ(written(doc, [&] { plosic(convex); }), arc_of(convex, pi / 2 + pi - a, pi / 2 + pi + a));
    EXPECT_EQ(written(doc, [&] { plosic(concave); }), arc_of(concave, pi / 2 + a, pi / 2 - a));
    EXPECT_GT(pi / 2 + pi + a, pi / 2 + pi - a);
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(SurfaceOutline, BetweenTwoPoints) {
  auto child = test_support::run_layout_child("plosic_points", [] {
    start_run();
    add_component();
    const int flat = add_surface({.x = 10, .y = 5, .ag = pi / 2, .rd = 8});
    const int bent = add_surface({.x = -10, .y = 5, .ag = 0, .rd = 8, .c = 0.02});
    test_support::LayoutDocument doc("t.ps");
    // Surface coordinates (depth u, transverse v) of a surface facing +y: (x - v, y + u).
    EXPECT_EQ(written(doc, [&] { plosic(flat, {.xl = std::array{0.5, -0.5}, .yl = std::array{2.0, -3.0}}); }),
              written(doc, [] { qvplot::ps_line(2, {.x1 = 13, .y1 = 4.5, .x2 = 8, .y2 = 5.5}); }));
    // An arc between two transverse positions: the depths are not used.
    const double a1 = pi - std::asin(-3 * 0.02), a2 = pi - std::asin(2 * 0.02);
    EXPECT_EQ(written(doc, [&] { plosic(bent, {.xl = std::array{9.0, 9.0}, .yl = std::array{2.0, -3.0}}); }),
              written(doc, [&] { qvplot::ps_arc(2, {.xu = 40, .yu = 5, .rux = 50, .a1 = a1, .a2 = a2}); }));
    // Only one of the two lists counts as no points.
    EXPECT_EQ(written(doc, [&] { plosic(flat, {.yl = std::array{2.0, -3.0}}); }), written(doc, [&] { plosic(flat); }));
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(SurfaceOutline, StyleAndPathPiecesPassUnchanged) {
  auto child = test_support::run_layout_child("plosic_path", [] {
    start_run();
    add_component();
    const int a = add_surface({.x = 0, .y = 0, .ag = 0, .rd = 5});
    const int b = add_surface({.x = 3, .y = 0, .ag = 0, .rd = 5, .c = -0.1});
    test_support::LayoutDocument doc("t.ps");
    const auto& s = layout();
    const auto& fa = s.sf(a);
    EXPECT_EQ(written(doc, [&] { plosic(a, {.color = 4, .lw = 0.7}); }),
              written(doc, [&] {
                qvplot::ps_line(2, {.x1 = fa.xo[2], .y1 = fa.yo[2], .x2 = fa.xo[1], .y2 = fa.yo[1], .color = 4, .lw = 0.7});
              }));
    // One figure: begun on one surface, ended and filled on the next.
    const std::string path = written(doc, [&] {
      plosic(a, {.mode = 'b'});
      plosic(b, {.fill = 6, .mode = 'e'});
    });
    const double q = std::asin(0.5);
    EXPECT_EQ(path, written(doc, [&] {
                qvplot::ps_line(2, {.x1 = fa.xo[2], .y1 = fa.yo[2], .x2 = fa.xo[1], .y2 = fa.yo[1], .mode = "b"});
                qvplot::ps_arc(2, {.xu = -7, .yu = 0, .rux = 10, .a1 = q, .a2 = -q, .fill = 6, .mode = "e"});
              }));
    // A surface the store does not hold draws nothing.
    EXPECT_EQ(written(doc, [&] { plosic(s.mnsf + 1); }), "");
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A half aperture beyond the radius of curvature has no arc of its own; what is drawn stays a
// page that renders.
TEST(SurfaceOutline, AnApertureBeyondTheRadiusStaysDrawable) {
  auto child = test_support::run_layout_child("plosic_beyond", [] {
    start_run();
    add_component();
    const int i = add_surface({.x = 0, .y = 0, .ag = 0, .rd = 5});
    layout().sf(i).c = {0.5, 0.5};  // radius 2
    test_support::LayoutDocument doc("t.ps");
    const std::string ps = written(doc, [&] { plosic(i); });
    EXPECT_EQ(ps.find("nan"), std::string::npos) << ps;
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
