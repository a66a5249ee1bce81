// Surface lines completed in a layout: apex and normal of primary surfaces, placement
// of secondary surfaces (position, offsets, edge mode, joined), the rim check, the
// curvature check and the errors of missing values. Each case in a fresh process.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_reading.hpp"
#include "tests/support/lucetra_state.hpp"

namespace {

using std::numbers::pi;
using test_support::layout;
using test_support::TestReading;

void start_run() { lucetra::lq_init({.plot = 0, .units = "mm", .psout = "t"}); }

const lucetra::surface& sf(int i) { return layout().sf(i); }
const lucetra::surface& last() { return layout().sf(layout().ns); }

#define EXPECT_POINT(f, p, px, py)              \
  do {                                          \
    EXPECT_NEAR((f).xo[p], (px), 1e-9) << #p;   \
    EXPECT_NEAR((f).yo[p], (py), 1e-9) << #p;   \
  } while (0)

TEST(SurfacePlacement, PrimaryThroughTheOrigin) {
  test_support::run_layout_child("sg_primary", [] {
    start_run();
    TestReading t;
    auto& r = t.reading();
    r.ox = 10.0, r.oy = 20.0, r.oag = pi / 2, r.ocos = 0.0, r.osin = 1.0;
    t.line("c rt, 3., 0., rd=2., ag=90., m=4 # A");
    const auto& f = sf(1);
    EXPECT_NEAR(f.x, 10.0, 1e-12);
    EXPECT_NEAR(f.y, 23.0, 1e-12);
    EXPECT_NEAR(f.ag, pi, 1e-12);
    EXPECT_NEAR(f.cosag, -1.0, 1e-12);
    EXPECT_POINT(f, 0, 10.0, 23.0);
    EXPECT_POINT(f, 1, 10.0, 25.0);  // transverse -rd
    EXPECT_POINT(f, 2, 10.0, 21.0);
    EXPECT_EQ(layout().cp(1).med, 4);
    ASSERT_EQ(layout().nmd, 1);
    EXPECT_EQ(layout().medu(1), 4);
    EXPECT_EQ(r.open.curvature_given[0], 2);  // the primary gave none
    EXPECT_NEAR(r.open.px, 3.0, 1e-12);
    EXPECT_NEAR(r.open.pag, pi / 2, 1e-12);
  });
}

TEST(SurfacePlacement, JoinedAtTheRim) {
  test_support::run_layout_child("sg_joined", [] {
    start_run();
    TestReading t;
    t.line("d rt, 0., 0., rd=12.7, c=0.02 # Mirror");
    t.line("+ t, c=0.01");
    const auto &p = sf(1), &s = sf(2);
    EXPECT_NEAR(s.rd, 12.7, 1e-12);  // the primary's half aperture
    EXPECT_NEAR(s.ag, pi, 1e-12);
    EXPECT_POINT(s, 0, p.xo[0], p.yo[0]);
    EXPECT_POINT(s, 1, p.xo[2], p.yo[2]);
    EXPECT_POINT(s, 2, p.xo[1], p.yo[1]);
    const double sag = (1 - std::sqrt(1 - 0.0001 * 12.7 * 12.7)) / 0.01;
    EXPECT_NEAR(s.x, p.xo[0] + sag, 1e-9);  // own sag from P1 along its normal, which points back
    EXPECT_NEAR(s.y, 0.0, 1e-12);
    EXPECT_NEAR(s.cosag, -1.0, 1e-12);
    EXPECT_EQ(s.nm.substr(0, 9), "+ Mirror ");
    EXPECT_EQ(t.reading().open.curvature_given[0], 3);
  });
}

TEST(SurfacePlacement, JoinedWithANegativeAngleTakesThePlusEnd) {
  test_support::run_layout_child("sg_joined_negative", [] {
    start_run();
    TestReading t;
    t.line("c rt, 0., 0., rd=2. # J");
    t.line("+ t, da=-90., rd=1.");
    const auto &p = sf(1), &s = sf(2);
    EXPECT_NEAR(s.ag, -pi / 2, 1e-12);
    EXPECT_POINT(s, 1, p.xo[2], p.yo[2]);  // its point 2 is the primary's point 3 (0, 2)
    EXPECT_POINT(s, 0, 1.0, 2.0);
    EXPECT_POINT(s, 2, 2.0, 2.0);
    EXPECT_NEAR(s.x, 1.0, 1e-12);
  });
}

TEST(SurfacePlacement, OffsetsPositionsEdgeModeAndAngles) {
  test_support::run_layout_child("sg_offsets", [] {
    start_run();
    TestReading t;
    t.line("c rt, 0., 0., rd=3. # F");
    t.line("+ t, dx=5.");
    EXPECT_NEAR(last().x, 5.0, 1e-12);
    EXPECT_NEAR(last().y, 0.0, 1e-12);
    EXPECT_NEAR(last().ag, pi, 1e-12);

    t.line("c rt, 0., 0., rd=3., ag=90. # Up");
    t.line("+ t, x=5., y=0.");  // dx 0, dy -5 across the primary's normal
    EXPECT_NEAR(last().x, 5.0, 1e-12);
    EXPECT_NEAR(last().y, 0.0, 1e-12);
    t.line("+ t, y=4.");  // x taken as the primary's: dx 4
    EXPECT_NEAR(last().x, 0.0, 1e-12);
    EXPECT_NEAR(last().y, 4.0, 1e-12);

    t.line("c rt, 0., 0., rd=10., c=0.02 # Lens");
    t.line("+ t, dm=5., c=0.02");
    const double sag = (1 - std::sqrt(0.96)) / 0.02;
    EXPECT_NEAR(last().x, 5.0 + 2 * sag, 1e-9);
    EXPECT_NEAR(last().y, 0.0, 1e-9);

    // Edge mode wins over joined when one plane has a focal length and dm is absent:
    // the smaller surface stands on the axis instead of at the primary's rim.
    t.line("d rt, 0., 0., rd=3. # E");
    t.line("+ t, ft=100., rd=1., c=0.1");
    EXPECT_GE(last().x, 0.0);  // the lens step made the primary concave: no gap left
    EXPECT_NEAR(last().y, 0.0, 1e-12);

    t.line("c rt, 0., 0., rd=3. # G");
    t.line("+ t, ag=45., dx=1.");
    EXPECT_NEAR(last().ag, pi / 4, 1e-12);
    t.line("+ t, ag=-45., dx=1.");
    EXPECT_NEAR(last().ag, -pi / 4, 1e-12);
    t.line("+ t, ag=-300., dx=1.");
    EXPECT_NEAR(last().ag, 60.0 * pi / 180 - 2 * pi, 1e-12);
  });
}

TEST(SurfacePlacement, SecondaryBeforeItsPrimaryIsFatal) {
  test_support::run_layout_child(
      "sg_behind",
      [] {
        start_run();
        TestReading t;
        t.line("d rt, 0., 0., rd=3. # F");
        t.line("+ t, dx=-1.");
      },
      3, "The apex of a secondary surface must not be located(.|\n)*before that of the respective primary surface!");
}

TEST(SurfacePlacement, RimCheckCutsBothApertures) {
  auto child = test_support::run_layout_child(
      "sg_rim",
      [] {
        start_run();
        TestReading t;
        t.line("d t, 0., 0., rd=5., c=0.2 # L");
        t.line("+ t, dx=2., c=0.2");
        EXPECT_NEAR(sf(1).rd, 3.0, 1e-12);
        EXPECT_NEAR(sf(2).rd, 3.0, 1e-12);
        // Outlines of both follow the new apertures.
        const double sag = (1 - std::sqrt(1 - 0.36)) / 0.2;
        EXPECT_POINT(sf(1), 2, sag, 3.0);
        EXPECT_POINT(sf(2), 0, 2.0 - sag, 0.0);
      },
      0, "Radius of component surface must be < 3\\.000E0 mm!(.|\n)*Found at index 2 of input character array 'test'\\.");
}

TEST(SurfacePlacement, CurvatureAboveTheApertureIsReported) {
  test_support::run_layout_child(
      "sg_curvature",
      [] {
        start_run();
        TestReading t;
        t.line("d t, 0., 0., rd=10., c=0.2 # L");
        EXPECT_NEAR(sf(1).rd, 10.0, 1e-12);
        EXPECT_NEAR(sf(1).c[0], 0.2, 1e-12);
        t.line("+ t, dx=20., c=-0.2");
      },
      0, "Radius of curvature < radius of 1st surface!(.|\n)*Radius of curvature < radius of 2nd surface!");
}

TEST(SurfacePlacement, MissingValuesAreReportedAndTakenAsZero) {
  test_support::run_layout_child(
      "sg_missing",
      [] {
        start_run();
        TestReading t;
        t.line("c x=1. # N");
        const auto& f = sf(1);
        EXPECT_EQ(f.ac.substr(0, 2), "a ");
        EXPECT_DOUBLE_EQ(f.rd, 0.0);
        EXPECT_DOUBLE_EQ(f.x, 1.0);
        EXPECT_DOUBLE_EQ(f.y, 0.0);
        EXPECT_EQ(f.k, 1);
        EXPECT_EQ(f.kbeg, 1);
      },
      0,
      "Specification of surface radius 'rd' missing!(.|\n)*Specification of action string 'ac' missing!"
      "(.|\n)*Specification of Y position missing!");
}

}  // namespace
