// The pure parts of a surface's completion: name and label position from the label
// part, reflection and transmission by action letters and phases, sag, outline and
// the rim check.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "lucetra/reader/detail/opening.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"

namespace {

using lucetra::detail::not_given;
using std::numbers::pi;

// Strips the blank padding of the fixed-width fields; an all-blank field becomes empty because
// npos + 1 wraps to 0.
std::string trimmed(std::string_view s) { return std::string(s.substr(0, s.find_last_not_of(' ') + 1)); }

TEST(SurfaceName, LabelPartsAndMarks) {
  struct Case {
    const char* label;
    const char* nm;   // trimmed
    const char* lp;   // trimmed
    bool dout, dout_all, too_long;
  };
  // A blank is put after "#" when the label has none. Only an unbroken ">>" sets the mark for all
  // surfaces; "> >" counts as a single mark. A name is cut to 32 characters, "# " included,
  // without any flag, while a position cut to 16 characters sets too_long.
  const Case cases[] = {
      {"#Mirror@lc9,-7", "# Mirror", "lc9,-7", false, false, false},
      {"# Mirror", "# Mirror", "", false, false, false},
      {"# M4 >@rc", "# M4", "rc", true, false, false},
      {"# M4 >>@rc", "# M4", "rc", true, true, false},
      {"# M4 > >", "# M4", "", true, false, false},
      {"#  two blanks", "#  two blanks", "", false, false, false},  // only one blank is passed over
      {"# a@   left", "# a", "left", false, false, false},           // the position is left-adjusted
      {"# p@12345678901234567", "# p", "1234567890123456", false, false, true},
      {"# 123456789012345678901234567890123", "# 123456789012345678901234567890", "", false, false, false},
      {"", "", "", false, false, false},
      {"#", "#", "", false, false, false},
  };
  for (const Case& c : cases) {
    const auto n = lucetra::detail::surface_name(c.label);
    // Sizes are checked before trimming, since both fields must keep their full width whatever the
    // label holds, even when it is empty.
    EXPECT_EQ(n.nm.size(), 32u) << c.label;
    EXPECT_EQ(n.lp.size(), 16u) << c.label;
    EXPECT_EQ(trimmed(n.nm), c.nm) << c.label;
    EXPECT_EQ(trimmed(n.lp), c.lp) << c.label;
    EXPECT_EQ(n.data_output, c.dout) << c.label;
    EXPECT_EQ(n.data_output_all, c.dout_all) << c.label;
    EXPECT_EQ(n.lp_too_long, c.too_long) << c.label;
  }
}

TEST(SurfaceCoefficients, ActionLettersPowersAndPhases) {
  struct Case {
    const char* what;
    // The powers r and t use -1 for "not given", while phases use not_given, because a negative
    // phase is a valid value. Phases are in radians.
    double r, t, phase_r, phase_t;
    const char* action;
    lucetra::detail::CoefficientDefaults d;
    std::complex<double> ra, ta;
    bool sum;
  };
  const double h = std::sqrt(0.5);
  const std::complex<double> i(0.0, 1.0);
  const lucetra::detail::CoefficientDefaults plain{};
  // The first default is the loss. With loss 0.2 and neither power given, r and t share 0.8, so
  // 0.4 each; with loss 0.1 and r = 0.6, t gets 0.3. For t = 1.2 the rest would be -0.2, so r
  // becomes 0 and the sum is flagged. Without phases, r gets pi/2 and t gets 0, or pi/4 and -pi/4
  // when the last default is 1. One given phase sets the other to pi/2 minus it.
  const Case cases[] = {
      {"action r: reflectance by default", -1, -1, not_given, not_given, "r", plain, i, 0.0, false},
      {"action t: transmittance by default", -1, -1, not_given, not_given, "t", plain, 0.0, 1.0, false},
      {"action a: shared", -1, -1, not_given, not_given, "a", plain, i * h, h, false},
      {"action d: nothing", -1, -1, not_given, not_given, "d", plain, 0.0, 0.0, false},
      {"shared within the loss", -1, -1, not_given, not_given, "{str}", {0.2, 1.0, 1.0, 0},
       i * std::sqrt(0.4), std::sqrt(0.4), false},
      {"r given: t the rest", 0.6, -1, not_given, not_given, "d", {0.1, 1, 1, 0}, i * std::sqrt(0.6),
       std::sqrt(0.3), false},
      {"t above 1: r negative, set to 0", -1, 1.2, not_given, not_given, "t", plain, 0.0, std::sqrt(1.2), true},
      {"both given above 1", 0.6, 0.6, not_given, not_given, "r", plain, i * std::sqrt(0.6), std::sqrt(0.6), true},
      {"ipart 0", 0.5, 0.5, not_given, not_given, "a", plain, i * h, h, false},
      {"ipart 1", 0.5, 0.5, not_given, not_given, "a", {0, 1, 1, 1}, std::polar(h, pi / 4), std::polar(h, -pi / 4),
       false},
      {"t phase 30 degrees", -1, 0.5, not_given, pi / 6, "a", plain, std::polar(h, pi / 3), std::polar(h, pi / 6),
       false},
      {"r phase only", 0.25, 0.75, 0.1, not_given, "a", plain, std::polar(0.5, 0.1),
       std::polar(std::sqrt(0.75), pi / 2 - 0.1), false},
  };
  for (const Case& c : cases) {
    const auto k = lucetra::detail::plain_coefficients(c.r, c.t, c.phase_r, c.phase_t, c.action, c.d);
    EXPECT_NEAR(k.ra.real(), c.ra.real(), 1e-12) << c.what;
    EXPECT_NEAR(k.ra.imag(), c.ra.imag(), 1e-12) << c.what;
    EXPECT_NEAR(k.ta.real(), c.ta.real(), 1e-12) << c.what;
    EXPECT_NEAR(k.ta.imag(), c.ta.imag(), 1e-12) << c.what;
    EXPECT_EQ(k.sum_exceeded, c.sum) << c.what;
  }
}

TEST(SurfaceGeometry, SagAndOutline) {
  // Flat surfaces need their own branch, as the sag formula divides by the curvature.
  EXPECT_DOUBLE_EQ(lucetra::detail::surface_sag(10.0, 0.0), 0.0);
  EXPECT_NEAR(lucetra::detail::surface_sag(10.0, 0.02), (1 - std::sqrt(0.96)) / 0.02, 1e-12);
  EXPECT_NEAR(lucetra::detail::surface_sag(10.0, -0.02), -(1 - std::sqrt(0.96)) / 0.02, 1e-12);
  // Here c times rd is 2, so the root in the formula would be of a negative number; the sag stops
  // at the radius 1/0.2 = 5.
  EXPECT_DOUBLE_EQ(lucetra::detail::surface_sag(10.0, 0.2), 5.0);  // rim beyond the circle: 1/c

  lucetra::surface f;
  f.x = 1.0, f.y = 2.0, f.ag = pi / 2, f.rd = 3.0;
  // Only ag is assigned above, so the call must also derive the sine checked below. Point 0 is the
  // middle of the chord between the rim ends, not the apex: it lies the sag along the normal, from
  // y = 2 to 2.5. Both ends share that y and stand 3 to either side of x = 1.
  lucetra::detail::set_outline(f, 0.5);
  EXPECT_NEAR(f.xo[0], 1.0, 1e-12);
  EXPECT_NEAR(f.yo[0], 2.5, 1e-12);
  EXPECT_NEAR(f.xo[1], 4.0, 1e-12);  // transverse -rd: along (sin, -cos)
  EXPECT_NEAR(f.xo[2], -2.0, 1e-12);
  EXPECT_NEAR(f.yo[1], 2.5, 1e-12);
  EXPECT_NEAR(f.sinag, 1.0, 1e-15);
}

TEST(SurfaceGeometry, RimCheck) {
  using lucetra::detail::rim_meeting_height;
  // Both curved 0.2, two apart, half apertures 5: they meet at height 3.
  const auto a = rim_meeting_height({0.2, 0.2}, {0.2, 0.2}, 5.0, 5.0, 2.0, 1e-12);
  ASSERT_TRUE(a.has_value());
  // At height 3 each surface has a sag of (1 - sqrt(1 - 0.36)) / 0.2 = 1, and the two sags
  // together use up the distance of 2.
  EXPECT_NEAR(*a, 3.0, 1e-12);
  EXPECT_FALSE(rim_meeting_height({0.2, 0.2}, {0.2, 0.2}, 2.5, 5.0, 2.0, 1e-12));  // inside the smaller aperture
  EXPECT_FALSE(rim_meeting_height({0.0, 0.0}, {0.0, 0.0}, 5.0, 5.0, 2.0, 1e-12));  // flat surfaces never meet
  EXPECT_FALSE(rim_meeting_height({0.2, 0.0}, {0.2, 0.0}, 5.0, 5.0, 2.0, 1e-12));  // flat in one plane
  // The full circles of radius 5 do cross here, at a height of sqrt(24), about 4.9 and within the
  // apertures. Each sag would have to be 6 there, more than the radius, so this crossing must not
  // count.
  EXPECT_FALSE(rim_meeting_height({0.2, 0.2}, {0.2, 0.2}, 5.0, 5.0, 12.0, 1e-12)); // beyond both centres
}

}  // namespace
