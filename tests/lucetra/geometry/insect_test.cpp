// Line-circle intersection in surface coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "lucetra/detail/geometry.hpp"

namespace {

TEST(Insect, FlatCurvedTouchingMissing) {
  struct Case {
    const char* what;
    double x, y, t, c;
    double want_x, want_y;
    int want_n;
  };
  const double r100_depth = 100.0 * (1.0 - std::sqrt(1.0 - 0.0009));
  const Case cases[] = {
      {"flat surface", 5.0, 2.0, 0.5, 0.0, 0.0, -0.5, 1},
      {"flat within the tolerance", 5.0, 2.0, 0.0, 1e-15, 0.0, 2.0, 1},
      {"radius 100, rim at 3", 0.0, 3.0, 0.0, 0.01, r100_depth, 3.0, 2},
      {"touching line", 0.0, 100.0, 0.0, 0.01, 100.0, 100.0, 1},
      {"missed circle keeps the point", 7.0, 150.0, 0.0, 0.01, 7.0, 150.0, 0},
      {"near-flat series form", 0.0, 0.001, 0.0, 0.01, 5e-9, 0.001, 2},
      {"concave the other way", 0.0, 3.0, 0.0, -0.01, -r100_depth, 3.0, 2},
  };
  for (const auto& c : cases) {
    const auto hit = lucetra::detail::insect(c.x, c.y, c.t, c.c);
    EXPECT_NEAR(hit.x, c.want_x, 1e-12 + 1e-9 * std::abs(c.want_x)) << c.what;
    EXPECT_NEAR(hit.y, c.want_y, 1e-12) << c.what;
    EXPECT_EQ(hit.n, c.want_n) << c.what;
  }
}

TEST(Insect, SeriesFormMatchesTheClosedForm) {
  // Just below the series limit the first-order form differs from the root only by its
  // second-order term e g^2 / 8.
  const double c = 0.01, y = 0.0999;  // g = 9.98e-7
  const double g = (y * c) * (y * c);
  const auto hit = lucetra::detail::insect(0.0, y, 0.0, c);
  const double closed = (1.0 - std::sqrt(1.0 - g)) / c;
  EXPECT_NEAR(hit.x, closed, 1.01 * g * g / (8.0 * c));
  EXPECT_EQ(hit.n, 2);
}

TEST(Insect, PointBeyondTheCentreOfCurvatureIsNotUsable) {
  // A slanted line whose nearer crossing lies on the far half of the circle: the point comes
  // back, the count is 0.
  const auto hit = lucetra::detail::insect(0.0, -1.6, 0.5, 1.0);
  EXPECT_EQ(hit.n, 0);
  EXPECT_NEAR(hit.x, 1.28, 1e-12);
  EXPECT_NEAR(hit.y, 0.5 * hit.x - 1.6, 1e-12);
}

TEST(Insect, InOutFormWithAndWithoutCount) {
  double x = 0.0, y = 3.0;
  lucetra::detail::insect(x, y, 0.0, 0.01, nullptr);  // no count asked for
  EXPECT_GT(x, 0.0);
  EXPECT_DOUBLE_EQ(y, 3.0);
  int n = -1;
  x = 5.0;
  y = 2.0;
  lucetra::detail::insect(x, y, 0.5, 0.0, &n);
  EXPECT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_DOUBLE_EQ(y, -0.5);
}

}  // namespace
