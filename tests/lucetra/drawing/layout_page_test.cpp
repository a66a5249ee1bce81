// A whole layout page: a frame with its grid, components with filled interiors (mirror,
// box, lens, grating) and their labelled surfaces. The page is kept as layout_page/layout.png
// in the test's build folder for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_layout.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::add_closing_surface;
using test_support::add_component;
using test_support::add_surface;
using test_support::fill_interior;
using test_support::layout;

constexpr double pi = std::numbers::pi;

// A plate of the given thickness behind a flat front surface: front, the closing surface
// across the -h ends, back, the closing surface across the +h ends (its ring order).
std::vector<int> plate(const test_support::SurfaceFields& front, double thickness, const std::string& back_action) {
  add_component(1);
  const int f = add_surface(front);
  test_support::SurfaceFields b = front;
  b.ac = back_action, b.label.clear(), b.lp.clear();
  b.x = front.x - thickness * std::cos(front.ag), b.y = front.y - thickness * std::sin(front.ag);
  b.ag = front.ag + pi;
  const int k = add_surface(b);
  auto name = layout().sf(f).nm;  // the back takes the front's name with "+" for its mark
  if (!name.empty()) name[0] = '+';
  layout().sf(k).nm = name;
  const int c1 = add_closing_surface(f, k, f);  // from the front's +h end to the back's first end
  const int c2 = add_closing_surface(k, f, f);  // from the back's +h end to the front's first end
  return {f, c2, k, c1};
}

// A box of outward-facing sides, in ring order: bottom, left, top, right.
std::vector<int> box(double x, double y, double w, double h, const std::string& label, const std::string& lp) {
  add_component(0);
  std::vector<int> ring;
  ring.push_back(add_surface({.ac = "d", .label = label, .lp = lp, .x = x, .y = y - h / 2, .ag = 1.5 * pi, .rd = w / 2}));
  ring.push_back(add_surface({.ac = "d", .x = x - w / 2, .y = y, .ag = pi, .rd = h / 2}));
  ring.push_back(add_surface({.ac = "d", .x = x, .y = y + h / 2, .ag = 0.5 * pi, .rd = w / 2}));
  ring.push_back(add_surface({.ac = "d", .x = x + w / 2, .y = y, .ag = 0, .rd = h / 2}));
  return ring;
}

// A biconvex lens whose rims meet: the two arcs alone close it.
std::vector<int> lens(double x, double y, double radius, double h, const std::string& label, const std::string& lp) {
  add_component(1);
  const double sag = radius - std::sqrt(radius * radius - h * h);
  const int s1 = add_surface({.ac = "t", .label = label, .lp = lp, .x = x, .y = y, .ag = pi, .rd = h, .c = -1 / radius});
  const int s2 = add_surface({.ac = "t", .x = x + 2 * sag, .y = y, .ag = 0, .rd = h, .c = -1 / radius});
  return {s1, s2};
}

TEST(LayoutPage, ComponentsWithInteriorsAndLabels) {
  auto child = test_support::run_layout_child("layout_page", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "layout"});
    lucetra::lq_set({.fslb = 3.0});
    lucetra::lq_frame(-250, -150, 250, 150, {.xp = 25.0, .yp = 25.0, .scale = 0.45, .gpat = 0, .units = "xy"});
    test_support::Reading reading;
    const int interior = layout().icc_;
    const int pink = qvplot::set_color(std::array{1.0, 0.8, 0.8});

    const auto mirror = plate({.ac = "r", .label = "M1", .lp = "rc -14 0", .x = -150, .y = 0, .ag = 0.25 * pi, .rd = 12.7},
                              6.35, "t");
    const auto dump = box(0, 90, 40, 24, "BD1", "cc 0 12");  // the middle of the box
    const auto l1 = lens(100, 0, 40, 20, "L1 f=40", "cb 6 24");
    const auto grating = plate({.ac = "{rt}", .label = "G1 (1800/mm)", .lp = "lt 14 -4", .x = -60, .y = -90, .ag = 0.6 * pi,
                                .rd = 15},
                               8, "d");
    fill_interior(mirror, interior);
    fill_interior(dump, pink);
    fill_interior(l1, interior);
    fill_interior(grating, interior);
    reading.end();

    EXPECT_EQ(layout().noc, 4);
    EXPECT_EQ(layout().ns, 14);
    for (int i = 1; i <= layout().ns; ++i) EXPECT_EQ(test_support::rtrim(layout().sf(i).fl), "A") << i;
    EXPECT_EQ(test_support::rtrim(layout().sf(-8).fl), "A");  // the frame surfaces got their letter

    lucetra::lq_surf({.lw = 0.3, .number_size = 2.5});
    lucetra::lq_exit();
  });
  const std::string ps = child.dir + "/layout.ps";
  EXPECT_RENDERS(ps);
  const std::string png = child.dir + "/layout.png";
  const auto r = test_support::render_png(ps, png);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
