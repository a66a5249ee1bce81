// Gaussian beam parameters and ray-transfer steps of one plane: values in, values out,
// no store and no trace state, so that each step can be checked against its formula.
//
// Per plane: w0 waist radius, z0 Rayleigh range, z distance from the waist (positive
// behind it), w beam radius and C wavefront curvature at z; z0 = knh w0^2,
// w^2 = w0^2 (1 + (z/z0)^2), C = -z / (z^2 + z0^2), knh = pi n / lambda.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "lucetra/detail/limits.hpp"
#include "lucetra/store/records.hpp"

namespace lucetra::detail {

// Exit sines above this (1 minus ten times 2^-52) give no propagating beam.
inline constexpr double exit_sine_limit = 0.9999999999999978;
// A ray whose cosine against a surface normal is below this grazes the surface and misses it.
inline constexpr double grazing_limit = 0.001;
inline constexpr double pi = std::numbers::pi;
inline constexpr double two_pi = 2.0 * std::numbers::pi;

// x modulo m with a result in [0, m).
inline double positive_mod(double x, double m) {
  const double r = x - std::floor(x / m) * m;
  return r >= m ? r - m : r;
}
// An angle reduced to (-pi, pi].
inline double angle_to_upper_closed(double x) {
  const double r = positive_mod(x, two_pi);
  return r > pi ? r - two_pi : r;
}
// An angle reduced to [-pi, pi).
inline double angle_to_lower_closed(double x) { return positive_mod(x + pi, two_pi) - pi; }

// Beam values at distance z from the waist; zz0 = z/z0 and ww0 = 1 + zz0^2 as scratch.
struct PlaneAt {
  double z, w, c, zz0, ww0;
};
inline PlaneAt at_distance(double w0, double z0, double z) {
  const double a = z / z0;
  const double b = a * a + 1.0;
  return {z, std::sqrt(b) * w0, -(a / z0) / b, a, b};
}

// The whole plane of a beam described by its waist and one point.
struct PlaneBeam {
  double w0, z0, z, w, c, zz0, ww0;
};

// The beam of an input beam record: wavefront curvature c, radius w and distance d from
// the waist in the medium of index rixi (knh = kh rixi).
inline PlaneBeam beam_start(double c, double w, double d, double knh, double rixi) {
  const double a = -c * w * w * knh;
  const double w0 = w / std::sqrt(1.0 + a * a);
  const double z0 = w0 * w0 * knh;
  const PlaneAt e = at_distance(w0, z0, z0 * a - rixi * d);
  return {w0, z0, e.z, e.w, e.c, e.zz0, e.ww0};
}

// Waist and distance of a beam of radius w and curvature c at a point; a (nearly) flat
// wavefront puts the waist at the point.
inline PlaneBeam from_curvature(double w, double c, double knh) {
  double z0 = knh * w * w;
  const double a = -c * z0;
  if (std::abs(a) > tolerance) z0 = -1.0 / ((1.0 / a + a) * c);
  return {std::sqrt(z0 / knh), z0, z0 * a, w, c, a, a * a + 1.0};
}

// Gouy phase of one plane at distance z from the waist (half the on-axis phase of the mode).
inline double gouy(double z, double z0) { return std::atan(z / z0) / 2.0; }

// Power left after absorption over d: P0 exp(-alpha d); the amplitude falls by exp(-alpha d / 2).
inline double absorbed_amplitude_factor(double alpha, double d) { return std::exp(-alpha * d / 2.0); }

// ------------------------------------------------------------------------- surfaces

// What a surface does to the beam of both planes: the exit angle, the magnification mu of
// the tangential plane, the index factor f, the surface powers and the start curvatures.
struct SurfaceStep {
  bool propagates = true;              // false: the exit sine exceeds exit_sine_limit
  double s2 = 0, theta2 = 0, c2 = 1;   // exit sine, exit angle against the local normal, its cosine
  double mu = 1, f = 1;                // c2 / c; 1 for reflection, 1 / rho for transmission
  PlanePair p{};                       // surface powers per plane
  PlanePair c1{};                      // wavefront curvature after the surface
};

// theta: incidence against the local normal; rho: index ratio beyond / before; g: the
// grating term order x sigma x g x lambda / rixi (0 on a plain surface); k: signed
// curvature per plane as the beam meets it; c_in: wavefront curvature arriving.
inline SurfaceStep surface_step(bool reflect, double theta, double rho, double g, PlanePair k, PlanePair c_in) {
  SurfaceStep r;
  const double s1 = std::sin(theta), c = std::cos(theta);
  r.f = reflect ? 1.0 : 1.0 / rho;
  r.s2 = reflect ? -(g + s1) : (g + s1) * r.f;
  if (std::abs(r.s2) > exit_sine_limit) {
    r.propagates = false;
    return r;
  }
  r.theta2 = std::asin(r.s2);
  r.c2 = std::cos(r.theta2);
  r.mu = r.c2 / c;
  if (reflect) {
    r.p = {-(1.0 / r.c2 + 1.0 / c) * k[0], -(c + r.c2) * k[1]};
    r.c1 = {(c_in[0] / r.mu + r.p[0]) / r.mu, c_in[1] + r.p[1]};
  } else {
    const double d = (std::cos(theta - r.theta2) - r.f) / c;
    r.p = {k[0] * d / (c * r.c2), k[1] * d};
    r.c1 = {(c_in[0] * r.f / r.mu + r.p[0]) / r.mu, c_in[1] * r.f + r.p[1]};
  }
  return r;
}

// Phases of total internal reflection for the sine s1 of incidence, its cosine c and the
// index ratio rho: (p plane, s plane).
inline PlanePair total_reflection_phases(double s1, double c, double rho) {
  const double q = std::sqrt(s1 * s1 - rho * rho) / c;
  return {2.0 * std::atan(q / (rho * rho)), 2.0 * std::atan(q)};
}

// ------------------------------------------------------------------------- ray-transfer matrices
// Round-trip matrices are kept as transposes of the ABCD products in the order of
// passage, so each step multiplies the kept matrix from the right by its own transpose.

inline Matrix2 unit_matrix() { return {{{1.0, 0.0}, {0.0, 1.0}}}; }

inline Matrix2 multiply(const Matrix2& a, const Matrix2& b) {
  Matrix2 r{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
  return r;
}

// Transposed ABCD matrix of a surface: rows (mu, -P), (0, f / mu); the sagittal plane has mu = 1.
inline Matrix2 surface_matrix(double mu, double p, double f) { return {{{mu, -p}, {0.0, f / mu}}}; }

// Transposed ABCD matrix of a propagation over the optical path opp in index n followed by a
// thin lens of power l: rows (1, -l), (opp / n, 1 - opp l / n).
inline Matrix2 propagation_matrix(double opp, double n, double l) {
  return {{{1.0, -l}, {opp / n, 1.0 - opp * l / n}}};
}

// ------------------------------------------------------------------------- eigenmode

// The eigenmode of a cavity's round trip in one plane, at the reference plane of the
// round-trip matrix: z distance from the waist (positive behind it), c wavefront curvature.
struct Eigenmode {
  double w0, z0, w, z, c;
};

// True when the round trip (kept transposed: rows (A, C), (B, D)) has no eigenmode of any
// kind: C vanishes, so the mode condition has no unique solution.
inline bool eigenmode_undefined(const Matrix2& m) { return !(std::abs(m[0][1]) >= tolerance); }

// The eigenmode q = z + i z0 of the round trip, from C q^2 + (D - A) q - B = 0, in the medium
// of wave number knh; nothing when the mode is undefined or the cavity is unstable (no real
// Rayleigh range).
inline std::optional<Eigenmode> eigenmode(const Matrix2& m, double knh) {
  if (eigenmode_undefined(m)) return std::nullopt;
  const double A = m[0][0], B = m[1][0], C = m[0][1], D = m[1][1];
  const double z = (A - D) / (2.0 * C);
  const double sq = -z * z - B / C;
  if (!(sq > tolerance)) return std::nullopt;
  Eigenmode e;
  e.z = z;
  e.z0 = std::sqrt(sq);
  e.w0 = std::sqrt(e.z0 / knh);
  e.c = -z / (z * z + e.z0 * e.z0);
  e.w = std::sqrt(z * z + e.z0 * e.z0) * e.w0 / e.z0;
  return e;
}

// Round-trip Gouy phase of the eigenmode of a round trip (kept transposed), in the units of
// gouy(): theta / 2, theta in [0, 2 pi) with cos theta = (A + D) / 2 and sin theta of the sign
// of B. A beam that is not the eigenmode does not repeat itself after a round trip, so only
// this value is the cavity's. Meaningful where eigenmode() gives a mode.
inline double eigenmode_gouy(const Matrix2& m) {
  const double A = m[0][0], B = m[1][0], D = m[1][1];
  const double theta = std::acos(std::clamp((A + D) / 2.0, -1.0, 1.0));
  return (B < 0.0 && theta > 0.0 ? two_pi - theta : theta) / 2.0;
}

}  // namespace lucetra::detail
