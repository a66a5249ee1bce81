// Pure surface geometry that the reader, the tracer and the drawing share.
// Surface coordinates: depth along the normal, transverse position along the normal
// turned by a quarter turn, origin at the surface's vertex.
#pragma once

#include <cmath>

#include "lucetra/detail/limits.hpp"

namespace lucetra::detail {

// Below this g the nearer root is taken from its series form, free of cancellation.
inline constexpr double series_limit = 1e-6;

struct Intersection {
  double x;   // depth of the point found (the depth passed when the circle is missed)
  double y;   // transverse position of that point
  int n;      // 0: no usable intersection; 1 or 2: the point nearest the vertex along the line
};

// Intersects the line through (x, y) with slope t (change of transverse position per unit of
// depth) with the surface of curvature c: the circle through the vertex with its centre at
// depth 1/c on the axis. A point beyond the centre of curvature is returned with count 0.
inline Intersection insect(double x, double y, double t, double c) {
  const double a = y - t * x;  // transverse position where the line crosses depth 0
  int n = 0;
  if (std::abs(c) < flat_curvature) {
    x = 0.0;
    n = 1;
  } else {
    const double k = 1.0 / (1.0 + t * t);
    const double e = (1.0 / c - t * a) * k;
    const double g = (a / e) * (a / e) * k;
    if (std::abs(1.0 - g) < flat_curvature) {
      x = e;
      n = 1;
    } else if (1.0 - g < 0.0) {
      n = 0;
    } else {
      x = g < series_limit ? e * g / 2.0 : (1.0 - std::sqrt(1.0 - g)) * e;
      n = 2;
    }
    if (x * c > 1.0) n = 0;
  }
  return {x, t * x + a, n};
}

// The call form with in-and-out coordinates; the count is stored when n is not null.
inline void insect(double& x, double& y, double t, double c, int* n) {
  const Intersection hit = insect(x, y, t, c);
  x = hit.x;
  y = hit.y;
  if (n != nullptr) *n = hit.n;
}

}  // namespace lucetra::detail
