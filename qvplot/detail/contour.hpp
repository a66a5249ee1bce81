// Contour plots: the triangle case table and the joining of a level's segments into
// polylines, apart from the drawing so that they can be tested and measured alone.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace qvplot::detail {

// The case of a triangle from the signs of its vertices m1, m2, m3 (-1 below the level,
// 0 on it, 1 above). 0: no segment; 1 to 3: the side m1-m2, m2-m3, m3-m1 (two vertices on
// the level, the third off it); 4 to 6: vertex m1, m2 or m3 on the level and the crossing on
// the opposite side (the other two on either side); 7 to 9: the crossings on the two sides
// at m2, m3 or m1, the vertex alone on its side of the level. A triangle lying wholly on the
// level takes the side m3-m1.
constexpr int contour_case(int s1, int s2, int s3) {
  const int zeros = (s1 == 0) + (s2 == 0) + (s3 == 0);
  if (zeros == 3) return 3;
  if (zeros == 2) return s3 != 0 ? 1 : s1 != 0 ? 2 : 3;
  if (zeros == 1) {
    if (s1 == 0) return s2 != s3 ? 4 : 0;
    if (s2 == 0) return s1 != s3 ? 5 : 0;
    return s1 != s2 ? 6 : 0;
  }
  if (s1 == s2 && s2 == s3) return 0;
  if (s1 == s3) return 7;              // m2 alone
  if (s1 == s2) return 8;              // m3 alone
  return 9;                            // m1 alone
}

// The 27 cases, indexed by 9 (s1 + 1) + 3 (s2 + 1) + (s3 + 1).
inline constexpr std::array<int, 27> contour_cases = [] {
  std::array<int, 27> t{};
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) t[static_cast<std::size_t>(9 * (a + 1) + 3 * (b + 1) + (c + 1))] = contour_case(a, b, c);
  return t;
}();

// One contour segment from end A to end B.
struct ContourSegment {
  double xa = 0.0, ya = 0.0, xb = 0.0, yb = 0.0;
};
using Polyline = std::vector<std::array<double, 2>>;

// The grid's boundary values and the tolerances within which two ends meet.
struct JoinLimits {
  double x1 = 0.0, xn = 0.0, y1 = 0.0, yn = 0.0;
  double tx = 0.0, ty = 0.0;
};

// Joins the segments of one level into polylines and hands each to `draw`, in order:
// first the lines that start on the grid's border (tested x(1), x(nx), y(1), y(ny), end A
// before end B), then the closed lines, each started at end A of the first segment left.
// A polyline grows only at its end: it takes the first unused segment, counting on from
// the one taken last and wrapping round once, that has an end within the tolerances of its
// last point (both differences strictly below them).
void join_segments(std::span<const ContourSegment> segments, const JoinLimits& lim,
                   const std::function<void(const Polyline&)>& draw);

}  // namespace qvplot::detail
