// Whole component-data files with surfaces and components, read by the reader into a
// layout: the stores, the messages and the statistics. Each case in a fresh process.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"

namespace {

using std::numbers::pi;
using test_support::layout;
using test_support::run_layout_child;

// TEST_DATA_DIR has to come from the build as a string literal, since no header included here is
// shown to define it.
const std::string data_dir = std::string(TEST_DATA_DIR) + "/reader/data/";

// An all-blank field gives npos, and npos + 1 wraps to 0, so the result is an empty string rather
// than an out-of-range error.
std::string trimmed(std::string_view s) { return std::string(s.substr(0, s.find_last_not_of(' ') + 1)); }

// Reads a fixture copied into the child's working directory, in a run without plotting.
void read_fixture(const std::string& fixture) {
  // The copy lets the reader open the file by its bare name, so messages read "input file
  // 'surf_rim.lqd'" without a directory, which the expected patterns rely on. Overwriting keeps a
  // copy left by an earlier run from making the case fail.
  std::filesystem::copy_file(data_dir + fixture, fixture, std::filesystem::copy_options::overwrite_existing);
  lucetra::lq_init({.plot = 0, .units = "mm deg"});
  lucetra::input_f(fixture);
}

TEST(SurfacesInput, OneSurfaceMirrorWarnsAtTheEndOfTheReading) {
  // The last two arguments are the child's expected exit status and the pattern for its messages.
  // Status 0 with a pattern means that the reading warned and carried on, and "^$" demands that
  // there was no message.
  run_layout_child(
      "si_one",
      [] {
        read_fixture("surf_one_mirror.lqd");
        EXPECT_EQ(layout().ns, 1);
        EXPECT_EQ(layout().cp(1).med, -1);
      },
      0, "Component of type 'd' has only one surface!(.|\n)*Found on line 2 of input file 'surf_one_mirror\\.lqd'");
}

TEST(SurfacesInput, MirrorJoinedAtItsRim) {
  auto child = run_layout_child(
      "si_joined",
      [] {
        read_fixture("surf_joined_mirror.lqd");
        ASSERT_EQ(layout().ns, 2);
        const auto &p = layout().sf(1), &s = layout().sf(2);
        EXPECT_EQ(trimmed(p.nm), "# Mirror");
        EXPECT_EQ(trimmed(p.lp), "lc9,-7");
        EXPECT_EQ(p.dout, 1);
        EXPECT_EQ(trimmed(s.nm), "+ Mirror");
        EXPECT_EQ(s.dout, 1);
        // The rim ends are swapped because the joined surface faces the opposite way: its first
        // end is the primary's second, and the reverse.
        EXPECT_NEAR(s.xo[1], p.xo[2], 1e-12);
        EXPECT_NEAR(s.yo[1], p.yo[2], 1e-12);
        EXPECT_NEAR(s.xo[2], p.xo[1], 1e-12);
        EXPECT_NEAR(s.yo[2], p.yo[1], 1e-12);
        // Coefficients are stored as amplitudes, the root of the power, with reflection along the
        // imaginary axis and transmission along the real one. A reflectance of 0.5 thus appears as
        // i times sqrt(0.5).
        EXPECT_NEAR(p.ra.imag(), std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(s.ta.real(), 1.0, 1e-12);
        EXPECT_EQ(layout().cp(1).med, 1);
        // The cases that look for statistics in the child's output end the run explicitly; those
        // that check only stores and messages do not.
        lucetra::lq_exit();
      },
      0, "^$");
  EXPECT_NE(child.out().find("Number of optical surfaces:  2"), std::string::npos) << child.out();
}

TEST(SurfacesInput, BoxClosedByTwoFlatSurfaces) {
  auto child = run_layout_child(
      "si_box",
      [] {
        read_fixture("surf_box.lqd");
        ASSERT_EQ(layout().ns, 4);
        for (int k = 3; k <= 4; ++k) {
          EXPECT_EQ(trimmed(layout().sf(k).nm), "- Box");
          EXPECT_EQ(trimmed(layout().sf(k).ac), "d");
          EXPECT_NEAR(layout().sf(k).rd, 5.0, 1e-12);
        }
        lucetra::lq_exit();
      },
      0, "^$");
  // The two closing surfaces raise the surface count to 4 but belong to the box, so the component
  // count stays 1.
  EXPECT_NE(child.out().find("Number of optical components:  1"), std::string::npos) << child.out();
  EXPECT_NE(child.out().find("Number of optical surfaces:  4"), std::string::npos) << child.out();
}

TEST(SurfacesInput, RimAndCurvatureChecks) {
  run_layout_child(
      "si_rim",
      [] {
        read_fixture("surf_rim.lqd");
        EXPECT_NEAR(layout().sf(1).rd, 3.0, 1e-12);
        EXPECT_NEAR(layout().sf(2).rd, 3.0, 1e-12);
        // The curvature check only reports: this aperture stays at 10, whereas the rim check above
        // cut both of its surfaces to 3.
        EXPECT_NEAR(layout().sf(layout().ns).rd, 10.0, 1e-12);
      },
      0,
      "Radius of component surface must be < 3\\.000E0 mm!(.|\n)*Found on line 3 of input file 'surf_rim\\.lqd'"
      "(.|\n)*Radius of curvature < radius of 1st surface!(.|\n)*Found on line 4");
}

TEST(SurfacesInput, CoefficientsPhasesAndTheSumWarning) {
  run_layout_child(
      "si_coefficients",
      [] {
        read_fixture("surf_coefficients.lqd");
        ASSERT_EQ(layout().ns, 4);
        const auto& s = layout();
        EXPECT_NEAR(s.sf(1).ra.imag(), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(s.sf(1).ta), 0.0, 1e-12);
        EXPECT_NEAR(s.sf(2).ta.real(), 1.0, 1e-12);
        EXPECT_NEAR(std::arg(s.sf(3).ta), pi / 6, 1e-12);
        // Only one phase needs to be given, as the two add up to pi/2: 30 degrees for t leaves 60
        // degrees for r.
        EXPECT_NEAR(std::arg(s.sf(3).ra), pi / 3, 1e-12);
        EXPECT_NEAR(std::abs(s.sf(4).ra), std::sqrt(0.6), 1e-12);
        // Powers of 0.6 each add up to 1.2. That raises the warning, but both values are kept and
        // not scaled down.
        EXPECT_NEAR(std::abs(s.sf(4).ta), std::sqrt(0.6), 1e-12);
      },
      0, "Sum of reflectance\\(s\\), transmittance\\(s\\) and loss\\(es\\) exceed\\(s\\) 1\\.!(.|\n)*Found on line 5");
}

TEST(SurfacesInput, GratingWithSeveralOrders) {
  run_layout_child(
      "si_grating",
      [] {
        read_fixture("surf_grating.lqd");
        const auto& f = layout().sf(1);
        EXPECT_EQ(f.igr, 1);
        // For a grating, ta holds no transmission but the number of its first record plus 1, here
        // record 1 and so 2.0. The amplitudes are in the record, indexed by diffraction order.
        EXPECT_EQ(f.ta, lucetra::complex(2.0, 0.0));
        EXPECT_EQ(layout().ngd, 1);
        const auto& g = layout().gd(1);
        EXPECT_DOUBLE_EQ(g.gf, 1000.0);
        EXPECT_EQ(g.r.lbound(), -1);
        EXPECT_EQ(g.r.ubound(), 1);
        EXPECT_NEAR(g.r(1).imag(), std::sqrt(0.2), 1e-12);
        EXPECT_NEAR(g.t(0).real(), std::sqrt(0.3), 1e-12);
      },
      0, "^$");
}

TEST(SurfacesInput, SecondarySurfaceBehindItsPrimaryIsFatal) {
  // Status 3 is the fatal end, so nothing can be checked in the layout afterwards and the body
  // only reads the file.
  run_layout_child(
      "si_behind", [] { read_fixture("surf_behind.lqd"); }, 3,
      "The apex of a secondary surface must not be located(.|\n)*before that of the respective primary "
      "surface!(.|\n)*Found on line 3 of input file 'surf_behind\\.lqd'");
}

}  // namespace
