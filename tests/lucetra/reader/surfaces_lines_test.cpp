// Surface lines completed in a layout: names and marks of further surfaces, label
// positions, coefficients from the settings and the action letters, phases given with
// "<", the sum warning, grating records with their orders, frame letters. Each case in
// a fresh process.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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

const lucetra::surface& last() { return layout().sf(layout().ns); }
std::string trimmed(std::string_view s) { return std::string(s.substr(0, s.find_last_not_of(' ') + 1)); }

void expect_complex(std::complex<double> got, std::complex<double> want, const char* what) {
  EXPECT_NEAR(got.real(), want.real(), 1e-12) << what;
  EXPECT_NEAR(got.imag(), want.imag(), 1e-12) << what;
}

TEST(SurfaceLines, NamesMarksAndFurtherSurfaces) {
  test_support::run_layout_child(
      "sl_names",
      [] {
        start_run();
        TestReading t;
        t.line("c rt, 0., 0., rd=1. # M4 >>@rc");
        EXPECT_EQ(trimmed(last().nm), "# M4");
        EXPECT_EQ(trimmed(last().lp), "rc");
        EXPECT_EQ(last().dout, 1);
        t.line("+ t, dx=1.");
        EXPECT_EQ(trimmed(last().nm), "+ M4");
        EXPECT_EQ(last().dout, 1);  // ">>" marks the further surfaces without a label
        t.line("+ t, dx=2. # own");
        EXPECT_EQ(trimmed(last().nm), "# own");
        EXPECT_EQ(last().dout, 0);

        t.line("c rt, 0., 0., rd=1. # M5 >@x");
        t.line("+ t, dx=1.");
        EXPECT_EQ(trimmed(last().nm), "+ M5");
        EXPECT_EQ(last().dout, 0);

        t.line("c rt, 0., 0., rd=1.");
        t.line("+ t, dx=1.");
        EXPECT_EQ(trimmed(last().nm), "");  // nothing to take over from a nameless primary

        t.line("c rt, 0., 0., rd=1. # P@12345678901234567");
        EXPECT_EQ(last().lp, "1234567890123456");
      },
      0, "Label-position strings should not be longer than 16 characters!(.|\n)*Found at index 8");
}

TEST(SurfaceLines, LineColourInteriorColourAndDistance) {
  test_support::run_layout_child("sl_colours", [] {
    start_run();
    TestReading t;
    t.reading().line_colour = 5;
    t.line("c rt, 0., 0., rd=1., vp=3.");
    EXPECT_EQ(last().lc, 5);
    EXPECT_DOUBLE_EQ(last().vp, 3.0);
    t.line("+ t, dx=1., sc=2, icc=7");
    EXPECT_EQ(last().lc, 2);
    EXPECT_EQ(t.reading().open.icc, 7);
  });
}

TEST(SurfaceLines, CoefficientsFromTheSettings) {
  test_support::run_layout_child(
      "sl_coefficients",
      [] {
        start_run();
        TestReading t;
        const double h = std::sqrt(0.5);
        t.line("c x=0., y=0., rd=1.");  // no action: "a", shared by the defaults
        EXPECT_EQ(last().ac.substr(0, 2), "a ");
        expect_complex(last().ra, {0.0, h}, "a: shared");
        expect_complex(last().ta, {h, 0.0}, "a: shared");
        t.line("c r, 0., 0., rd=1.");
        expect_complex(last().ra, {0.0, 1.0}, "r");
        expect_complex(last().ta, {0.0, 0.0}, "r");
        t.line("c t, 0., 0., rd=1., t=0.5<30");
        expect_complex(last().ta, std::polar(h, pi / 6), "t phase");
        expect_complex(last().ra, std::polar(h, pi / 3), "r phase from t's");
        t.line("h n, 0., 0., rd=1.");  // h surfaces transmit: r 0, t 1
        expect_complex(last().ra, {0.0, 0.0}, "h");
        expect_complex(last().ta, {1.0, 0.0}, "h");
        layout().ipart = 1;
        t.line("c s, 0., 0., rd=1., r=0.5, t=0.5");
        expect_complex(last().ra, std::polar(h, pi / 4), "ipart 1");
        expect_complex(last().ta, std::polar(h, -pi / 4), "ipart 1");
        // A plain surface with a transmission that a grating marker would show is no grating.
        t.line("c t, 0., 0., rd=1., t=2.25");
        EXPECT_EQ(last().igr, 0);
        expect_complex(last().ta, {1.5, 0.0}, "plain t above 1");
        EXPECT_EQ(layout().ngd, 0);
      },
      0, "Sum of reflectance\\(s\\), transmittance\\(s\\) and loss\\(es\\) exceed\\(s\\) 1\\.!(.|\n)*Found at index 6");
}

TEST(SurfaceLines, GratingWithSeveralOrders) {
  test_support::run_layout_child(
      "sl_grating",
      [] {
    start_run();
    TestReading t;
    t.line("c t, 0., 0., rd=5., r+1=0.2, r-1=0.2, r0=0.3, t0=0.3, gf=1000.");
    const auto& f = last();
    EXPECT_EQ(f.igr, 1);
    expect_complex(f.ta, {2.0, 0.0}, "first record + 1");
    EXPECT_EQ(layout().ngd, 1);
    const auto& g = layout().gd(1);
    EXPECT_DOUBLE_EQ(g.gf, 1000.0);
    ASSERT_EQ(g.r.lbound(), -1);
    ASSERT_EQ(g.r.ubound(), 1);
    expect_complex(g.r(-1), {0.0, std::sqrt(0.2)}, "r-1");
    expect_complex(g.r(0), {0.0, std::sqrt(0.3)}, "r0");
    expect_complex(g.r(1), {0.0, std::sqrt(0.2)}, "r+1");
    ASSERT_EQ(g.t.lbound(), 0);
    ASSERT_EQ(g.t.ubound(), 0);
    expect_complex(g.t(0), {std::sqrt(0.3), 0.0}, "t0");

    // The second grating takes the records after the first; phases with "<" run on to
    // the keys of the same letter that follow.
    t.line("c r, 0., 0., rd=5., r+1=0.2<90, r-1=0.2");
    EXPECT_EQ(last().igr, 2);
    expect_complex(last().ta, {3.0, 0.0}, "second grating");
    expect_complex(layout().gd(2).r(1), std::polar(std::sqrt(0.2), pi / 2), "phase given");
    expect_complex(layout().gd(2).r(-1), std::polar(std::sqrt(0.2), pi / 2), "phase taken over");
    EXPECT_DOUBLE_EQ(layout().gd(2).gf, 1000.0);  // the reading's last gf

    // Incidence index 5: records up to ngd + 5, the ones before keep their zero entries.
    t.line("c r, 0., 0., rd=5., r05=0.1");
    EXPECT_EQ(layout().ngd, 7);
    for (int k = 3; k <= 6; ++k) {
      const auto& e = layout().gd(k);
      for (const auto* list : {&e.r, &e.t})
        if (list->allocated())
          for (int o = list->lbound(); o <= list->ubound(); ++o) expect_complex((*list)(o), {0.0, 0.0}, "untouched");
    }
    expect_complex(layout().gd(7).r(0), {0.0, std::sqrt(0.1)}, "index 5");

    // With ipart 1 the phases of one index follow from the powers, the last key first.
    layout().ipart = 1;
    t.line("c s, 0., 0., rd=5., r0=0.5, t0=0.5");
    const double h = std::sqrt(0.5);
    expect_complex(layout().gd(8).t(0), std::polar(h, -pi / 4), "ipart 1 t");
    expect_complex(layout().gd(8).r(0), std::polar(h, pi / 4), "ipart 1 r");
      },
      0, "^$");
}

// "a" is the default action, not a letter to write: the one error says that the surface
// absorbs, and no second message calls the action string missing.
TEST(SurfaceLines, IllegalActionLeavesTheDefault) {
  test_support::run_layout_child(
      "sl_illegal_action",
      [] {
        start_run();
        TestReading t;
        t.line("c a, 0., 0., rd=1.");
        EXPECT_EQ(last().ac.substr(0, 2), "a ");
      },
      0, "Illegal character 'a' in action string!  The surface absorbs \\('a'\\)\\.\n     Found[^\n]*\n$");
}

// Small expressions of real keys: their values, and the faults of the evaluation and of
// the key's check, each reported as for any other value.
TEST(SurfaceLines, SmallExpressionsOfRealKeys) {
  test_support::run_layout_child(
      "sl_expressions",
      [] {
        start_run();
        TestReading t;
        t.line("c t, 0., 0., rd=2.*3., x=10.+2., y=(1.-4.)/2., ag=90/2");
        EXPECT_EQ(last().rd, 6.0);
        EXPECT_EQ(last().x, 12.0);
        EXPECT_EQ(last().y, -1.5);
        EXPECT_EQ(last().ag, 45.0 * layout().c2r);
      },
      0, "^$");
  struct Case {
    const char* line;
    const char* message;
  };
  for (const Case c : {Case{"c t, 0., 0., rd=1.-1.", "Radius of component surface must not be <= zero!"},
                       Case{"c t, 0., 0., rd=1., rc=2.-2.", "Radius of surface curvature must not be zero!"},
                       Case{"c t, 0., 0., rd=1., x=1./0.", "Denominator is close to zero!"}})
    test_support::run_layout_child(
        "sl_expression_fault",
        [&] {
          start_run();
          TestReading t;
          t.line(c.line);
        },
        3, c.message);
}

TEST(SurfaceLines, GratingOrdersAboveOneWarn) {
  test_support::run_layout_child(
      "sl_grating_sum",
      [] {
        start_run();
        TestReading t;
        t.line("c t, 0., 0., rd=5., r+1=0.6, t-1=0.6");
        EXPECT_EQ(layout().ngd, 1);
      },
      0, "Sum of reflectance\\(s\\), transmittance\\(s\\) and loss\\(es\\) exceed\\(s\\) 1\\.!");
}

TEST(SurfaceLines, FrameLettersOfTheApex) {
  auto child = test_support::run_layout_child("sl_frames", [] {
    lucetra::lq_init({.units = "mm", .psout = "t"});
    lucetra::lq_frame(-10, -10, 10, 10, {.xp = 25.0, .yp = 25.0, .scale = 1.0});
    TestReading t;
    t.line("c t, 0., 0., rd=1.");
    EXPECT_EQ(trimmed(last().fl), "A");
    t.line("c t, 50., 0., rd=1.");
    EXPECT_EQ(trimmed(last().fl), "");
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
