// Frame surfaces of the outside frame and of layout frames; frame letters of surfaces.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::rtrim;

// A layout frame k with the window given, made the way lq_frame makes it.
void add_frame(double x1, double y1, double x2, double y2) {
  auto& s = layout();
  s.nfrm += 1;
  if (s.nfrm > s.mnfr) s.fr = lucetra::alloc_fr(s.fr);
  auto& f = s.fr(s.nfrm);
  f.xmn = x1, f.ymn = y1, f.xmx = x2, f.ymx = y2;
  s.sf = lucetra::alloc_sf(s.sf, true);
  lucetra::dfos(s.nfos);
  s.xmmn = std::min(s.xmmn, x1), s.ymmn = std::min(s.ymmn, y1);
  s.xmmx = std::max(s.xmmx, x2), s.ymmx = std::max(s.ymmx, y2);
  lucetra::dfos(-4);
}

TEST(FrameSurfaces, OutsideFrameAndFrameRectangles) {
  test_support::run_layout_child("frames_rectangles", [] {
    lucetra::lq_init({.plot = 0, .units = "mm"});
    auto& s = layout();
    EXPECT_EQ(rtrim(s.sf(-4).nm), "@ bottom outside");
    EXPECT_EQ(rtrim(s.sf(-1).ac), "d");
    add_frame(-1500, -1500, 1500, 1500);
    struct Case {
      int i;
      const char* name;
      double x, y, ag, rd;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {-8, "@ frame 1 bottom", 0, -1500, 1.5 * pi, 1500},  {-7, "@ frame 1 left", -1500, 0, pi, 1500},
        {-6, "@ frame 1 top", 0, 1500, 0.5 * pi, 1500},      {-5, "@ frame 1 right", 1500, 0, 0, 1500},
        {-4, "@ bottom outside", 0, -1503, 1.5 * pi, 1503}, {-3, "@ left outside", -1503, 0, pi, 1503},
        {-2, "@ top outside", 0, 1503, 0.5 * pi, 1503},     {-1, "@ right outside", 1503, 0, 0, 1503},
    };
    for (const auto& c : cases) {
      const auto& f = s.sf(c.i);
      EXPECT_EQ(rtrim(f.nm), c.name) << c.i;
      EXPECT_NEAR(f.x, c.x, 1e-9) << c.i;
      EXPECT_NEAR(f.y, c.y, 1e-9) << c.i;
      EXPECT_DOUBLE_EQ(f.ag, c.ag) << c.i;
      EXPECT_NEAR(f.rd, c.rd, 1e-9) << c.i;
      EXPECT_EQ(rtrim(f.ac), c.i < -4 ? "n" : "d") << c.i;
      EXPECT_DOUBLE_EQ(f.xo[0], f.x) << c.i;
    }
    // Outline ends of the bottom side run from right to left, normal pointing down.
    EXPECT_DOUBLE_EQ(s.sf(-8).xo[1], 1500);
    EXPECT_DOUBLE_EQ(s.sf(-8).xo[2], -1500);
    EXPECT_DOUBLE_EQ(s.sf(-8).sinag, -1);

    add_frame(2000, 0, 2500, 400);
    EXPECT_EQ(s.nfos, -12);
    EXPECT_EQ(rtrim(s.sf(-12).nm), "@ frame 2 bottom");
    EXPECT_EQ(rtrim(s.sf(-9).nm), "@ frame 2 right");
    EXPECT_EQ(rtrim(s.sf(-8).nm), "@ frame 1 bottom");
    EXPECT_NEAR(s.sf(-1).x, 2504, 1e-9);   // the outside frame encloses both windows
    EXPECT_EQ(rtrim(s.sf(-1).nm), "@ right outside");  // rebuilt, not accumulated
  });
}

TEST(FrameSurfaces, FrameLetters) {
  test_support::run_layout_child("frames_letters", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    add_frame(0, 0, 10, 10);
    add_frame(10, 0, 20, 10);
    s.ns = 3;
    s.sf(1).x = 10, s.sf(1).y = 5;         // on the common border
    s.sf(2).x = 5, s.sf(2).y = 5;
    s.sf(3).x = 30, s.sf(3).y = 5;         // outside both
    lucetra::set_fc(1, 3);
    EXPECT_EQ(rtrim(s.sf(1).fl), "AB");
    EXPECT_EQ(rtrim(s.sf(2).fl), "A");
    EXPECT_EQ(rtrim(s.sf(3).fl), "");
    lucetra::set_fc(2, 2);
    EXPECT_EQ(rtrim(s.sf(2).fl), "AA");    // letters are not looked for
    lucetra::set_fc(3, 1);                 // empty range
    EXPECT_EQ(rtrim(s.sf(1).fl), "AB");
    lucetra::set_fc(s.nfos, -5);
    EXPECT_EQ(rtrim(s.sf(-11).fl), "AB");  // frame 2's left side lies on frame 1's right border too
    EXPECT_EQ(rtrim(s.sf(-8).fl), "A");
  });
  test_support::run_layout_child("frames_nine", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    for (int k = 1; k <= 9; ++k) add_frame(-k, -k, k, k);
    s.ns = 1;
    s.sf(1).x = 0.5, s.sf(1).y = 0.5;
    lucetra::set_fc(1, 1);
    EXPECT_EQ(s.sf(1).fl, "ABCDEFGH");
  });
}

}  // namespace
