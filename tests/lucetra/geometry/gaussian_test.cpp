// Gaussian beam steps and ray-transfer matrices against their formulas.
#include "lucetra/detail/gaussian.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace lucetra::detail;
using lucetra::Matrix2;
using lucetra::PlanePair;
constexpr double rel = 1e-12;
constexpr double deg = std::numbers::pi / 180;

void expect_rel(double got, double want, const char* what) {
  EXPECT_NEAR(got, want, rel * std::max(1.0, std::abs(want))) << what;
}

TEST(Gaussian, FreeSpaceLaw) {
  const double lambda = 1.064e-3, n = 1.5, w0 = 0.4;  // millimetres
  const double knh = pi * n / lambda;
  const double z0 = pi * n * w0 * w0 / lambda;
  for (double z : {-3 * z0, -z0, 0.0, 0.25 * z0, z0, 10 * z0}) {
    const PlaneAt e = at_distance(w0, knh * w0 * w0, z);
    expect_rel(e.w, w0 * std::sqrt(1 + (z / z0) * (z / z0)), "w(z)");
    expect_rel(e.c, -z / (z * z + z0 * z0), "C(z)");
    expect_rel(e.ww0, 1 + e.zz0 * e.zz0, "ww0");
  }
  const PlaneAt at_range = at_distance(w0, z0, z0);
  expect_rel(at_range.w, std::sqrt(2.0) * w0, "w at z0");
  expect_rel(at_range.c, -1 / (2 * z0), "C at z0");
}

TEST(Gaussian, InputBeamStart) {
  const double knh = pi / 1.064e-6, w = 1e-3;
  const PlaneBeam waist = beam_start(0.0, w, 0.0, knh, 1.0);
  EXPECT_DOUBLE_EQ(waist.w0, w);
  EXPECT_DOUBLE_EQ(waist.z, 0.0);
  EXPECT_DOUBLE_EQ(waist.c, 0.0);
  EXPECT_DOUBLE_EQ(waist.z0, knh * w * w);
  // Flat wavefront and a distance: the start lies d before the waist, the beam is wider.
  const PlaneBeam before = beam_start(0.0, w, 2.0, knh, 1.0);
  EXPECT_DOUBLE_EQ(before.z, -2.0);
  EXPECT_GT(before.w, w);
  // A curved start: the radius is kept and the curvature follows the law.
  const double c = -0.2;
  const PlaneBeam curved = beam_start(c, w, 0.0, knh, 1.0);
  expect_rel(curved.w, w, "w kept");
  expect_rel(curved.c, c, "C kept");
  expect_rel(curved.z0, knh * curved.w0 * curved.w0, "z0 = knh w0^2");
}

TEST(Gaussian, WaistFromCurvatureInvertsTheLaw) {
  const double knh = pi * 1.5 / 1.064e-6, w0 = 2e-4;
  const double z0 = knh * w0 * w0;
  for (double z : {-2 * z0, -0.1 * z0, 0.3 * z0, 5 * z0}) {
    const PlaneAt e = at_distance(w0, z0, z);
    const PlaneBeam b = from_curvature(e.w, e.c, knh);
    expect_rel(b.w0, w0, "w0");
    expect_rel(b.z0, z0, "z0");
    expect_rel(b.z, z, "z");
  }
  const PlaneBeam flat = from_curvature(1e-3, 0.0, knh);
  EXPECT_DOUBLE_EQ(flat.w0, 1e-3);
  EXPECT_DOUBLE_EQ(flat.z, 0.0);
}

TEST(Gaussian, TiltedMirrorFocalLengths) {
  // A collimated beam on a mirror of radius R at incidence theta: 1/C after the mirror is
  // the focal length, R cos(theta)/2 tangentially and R/(2 cos(theta)) sagittally.
  const double r = 500.0;
  for (double theta : {0.0, 10 * deg, 45 * deg, 70 * deg}) {
    const SurfaceStep m = surface_step(true, theta, 1.0, 0.0, {-1 / r, -1 / r}, {0.0, 0.0});
    ASSERT_TRUE(m.propagates);
    expect_rel(m.s2, -std::sin(theta), "reflected sine");
    expect_rel(m.mu, 1.0, "mu");
    expect_rel(1 / m.c1[0], r * std::cos(theta) / 2, "tangential focus");
    expect_rel(1 / m.c1[1], r / (2 * std::cos(theta)), "sagittal focus");
  }
  // A flat mirror keeps the arriving curvature.
  const SurfaceStep flat = surface_step(true, 20 * deg, 1.0, 0.0, {0, 0}, {0.3, -0.2});
  expect_rel(flat.c1[0], 0.3, "flat t");
  expect_rel(flat.c1[1], -0.2, "flat s");
}

TEST(Gaussian, SnellAndThinLensOfASurface) {
  const double rho = 1.5;
  for (double theta : {0.0, 15 * deg, 30 * deg, 60 * deg}) {
    const SurfaceStep t = surface_step(false, theta, rho, 0.0, {0, 0}, {0.1, 0.1});
    ASSERT_TRUE(t.propagates);
    expect_rel(std::sin(t.theta2) * rho, std::sin(theta), "Snell");
    expect_rel(t.mu, std::cos(t.theta2) / std::cos(theta), "mu");
    expect_rel(t.c1[1], 0.1 / rho, "sagittal curvature scales by 1/rho");
  }
  // Normal incidence on a surface whose centre of curvature lies inside the glass: a
  // converging beam of curvature (n - 1) / (n R) inside, the single-surface power.
  const double r = 100.0;
  const SurfaceStep lens = surface_step(false, 0.0, rho, 0.0, {1 / r, 1 / r}, {0.0, 0.0});
  expect_rel(lens.c1[0], (rho - 1) / (rho * r), "t power");
  expect_rel(lens.c1[1], (rho - 1) / (rho * r), "s power");
  // Grazing exit: no propagating beam.
  EXPECT_FALSE(surface_step(false, 80 * deg, 0.9, 0.0, {0, 0}, {0, 0}).propagates);
  EXPECT_FALSE(surface_step(true, 0.0, 1.0, 1.0, {0, 0}, {0, 0}).propagates);
}

TEST(Gaussian, GratingEquation) {
  // Reflection into order m: sin(theta2) = -(m g lambda + sin(theta)).
  const double g_lambda = 0.5;
  const SurfaceStep first = surface_step(true, 0.0, 1.0, 1 * g_lambda, {0, 0}, {0, 0});
  expect_rel(first.s2, -0.5, "order 1 at normal incidence");
  expect_rel(first.theta2, -30 * deg, "theta2");
  EXPECT_FALSE(surface_step(true, 0.0, 1.0, 2 * g_lambda, {0, 0}, {0, 0}).propagates);
}

TEST(Gaussian, TotalInternalReflectionPhases) {
  const double rho = 1 / 1.5, theta = 60 * deg;
  const double root = std::sqrt(std::sin(theta) * std::sin(theta) - rho * rho);
  const PlanePair ph = total_reflection_phases(std::sin(theta), std::cos(theta), rho);
  expect_rel(std::tan(ph[1] / 2), root / std::cos(theta), "s phase");
  expect_rel(std::tan(ph[0] / 2), root / (rho * rho * std::cos(theta)), "p phase");
}

TEST(Gaussian, MatricesAreTransposedProducts) {
  // A propagation by d followed by a thin lens f: ABCD [[1, d], [-1/f, 1 - d/f]].
  const double d = 3.0, f = 2.0;
  const Matrix2 m = multiply(unit_matrix(), propagation_matrix(d, 1.0, 1 / f));
  expect_rel(m[0][0], 1.0, "A");
  expect_rel(m[1][0], d, "B");
  expect_rel(m[0][1], -1 / f, "C");
  expect_rel(m[1][1], 1 - d / f, "D");
  // Two steps in the order of passage multiply from the right by each transpose.
  const Matrix2 a = surface_matrix(1.2, 0.3, 0.8), b = propagation_matrix(2.0, 1.5, 0.1);
  const Matrix2 ab = multiply(a, b);
  // (B_abcd A_abcd)^T = A^T B^T
  Matrix2 at{}, bt{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) at[i][j] = a[j][i], bt[i][j] = b[j][i];
  const Matrix2 product = multiply(bt, at);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) expect_rel(ab[i][j], product[j][i], "transpose");
}

TEST(Gaussian, AngleReductions) {
  struct Case { double x, upper, lower; };
  const Case cases[] = {{0, 0, 0}, {pi, pi, -pi}, {-pi, pi, -pi}, {3 * pi / 2, -pi / 2, -pi / 2},
                        {-3 * pi / 2, pi / 2, pi / 2}, {7 * pi, pi, -pi}, {0.5, 0.5, 0.5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(angle_to_upper_closed(c.x), c.upper, 1e-12) << c.x;
    EXPECT_NEAR(angle_to_lower_closed(c.x), c.lower, 1e-12) << c.x;
  }
  EXPECT_NEAR(gouy(1.0, 1.0), pi / 8, 1e-15);
  EXPECT_NEAR(absorbed_amplitude_factor(0.2, 3.0), std::exp(-0.3), 1e-15);
}

// The round trip of a two-mirror cavity of length L with concave mirrors of radii R1 and R2,
// from just after mirror 1 towards mirror 2, in the order of passage.
Matrix2 two_mirror_round_trip(double L, double R1, double R2) {
  Matrix2 m = unit_matrix();
  m = multiply(m, propagation_matrix(L, 1.0, 0.0));
  m = multiply(m, surface_matrix(1.0, 2.0 / R2, 1.0));
  m = multiply(m, propagation_matrix(L, 1.0, 0.0));
  m = multiply(m, surface_matrix(1.0, 2.0 / R1, 1.0));
  return m;
}

TEST(Gaussian, EigenmodeOfTheTwoMirrorCavity) {
  // With g1 = 1 - L/R1, g2 = 1 - L/R2 and G = g1 + g2 - 2 g1 g2: z0^2 = L^2 g1 g2 (1 - g1 g2) / G^2,
  // and the waist lies L g2 (1 - g1) / G ahead of mirror 1, whose wavefront curvature is 1/R1.
  struct Case { const char* what; double L, R1, R2; bool stable; };
  const Case cases[] = {
      {"symmetric near-planar", 100.0, 1000.0, 1000.0, true},
      {"symmetric confocal-like", 100.0, 120.0, 120.0, true},
      {"asymmetric", 150.0, 400.0, 250.0, true},
      {"both centres inside the cavity", 100.0, 60.0, 80.0, true},
      {"g1 g2 above one", 100.0, -200.0, -300.0, false},
      {"g1 g2 below zero", 100.0, 40.0, 300.0, false},
  };
  const double knh = pi / 1.064e-3;
  for (const auto& c : cases) {
    const Matrix2 round_trip = two_mirror_round_trip(c.L, c.R1, c.R2);
    const auto mode = eigenmode(round_trip, knh);
    ASSERT_EQ(mode.has_value(), c.stable) << c.what;
    if (!c.stable) continue;
    const double g1 = 1 - c.L / c.R1, g2 = 1 - c.L / c.R2, G = g1 + g2 - 2 * g1 * g2;
    const double z0 = std::sqrt(c.L * c.L * g1 * g2 * (1 - g1 * g2) / (G * G));
    const double z = -c.L * g2 * (1 - g1) / G;  // mirror 1 lies before the waist
    const double w0 = std::sqrt(z0 / knh);
    SCOPED_TRACE(c.what);
    expect_rel(mode->z0, z0, "z0");
    expect_rel(mode->z, z, "z");
    expect_rel(mode->w0, w0, "w0");
    expect_rel(mode->w, w0 * std::sqrt(1 + (z / z0) * (z / z0)), "w");
    expect_rel(mode->c, 1 / c.R1, "c matches mirror 1");
    // The Gouy phase the mode gathers from mirror 1 to mirror 2 and back: twice gouy(z + L) - gouy(z),
    // above 90 degrees when both centres lie inside the cavity.
    expect_rel(eigenmode_gouy(round_trip), std::atan((z + c.L) / z0) - std::atan(z / z0), "round-trip Gouy phase");
  }
}

TEST(Gaussian, EigenmodeUndefinedWithoutFocusing) {
  // Two flat mirrors: C vanishes, so no mode is defined.
  const Matrix2 flat = two_mirror_round_trip(100.0, 1e300, 1e300);
  EXPECT_TRUE(eigenmode_undefined(flat));
  EXPECT_FALSE(eigenmode(flat, 1.0).has_value());
  EXPECT_FALSE(eigenmode_undefined(two_mirror_round_trip(100.0, 40.0, 300.0))) << "unstable, not undefined";
}

}  // namespace
