// Cavity round trips and their evaluation on hand-built two-mirror cavities: the cycle
// headings and data lines, the laws of the results (free spectral range, finesse,
// bandwidth, eigenmode, Gouy phase, circulating power), the notes on stability and
// alignment, repetitions of the eigenray search and the unclosed light path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lucetra/tracer/detail/cavity_cycles.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace test_support::trace_fixture;
using test_support::require;

constexpr double pi = std::numbers::pi;
constexpr double lambda_mm = 1.064e-3;

bool near_rel(double got, double want, double tol = 1e-6) {
  return std::abs(got - want) <= tol * std::max(std::abs(want), 1e-12);
}

void require_near(double got, double want, const std::string& what, double tol = 1e-6) {
  require(near_rel(got, want, tol), what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

struct CavitySetup {
  double length = 100;                 // mirror distance, mm
  double radius = 500;                 // end-mirror radius (0 flat, negative convex)
  double r1 = 0.9;                     // input-mirror power reflectance
  double t1 = -1;                      // input-mirror amplitude transmission; negative: sqrt(1 - r1)
  double r2 = 1.0;                     // end-mirror power reflectance
  double tuning = 0.0;
  int level = 3, nic = 0;
  double tilt = 0.0;                   // end-mirror tilt, degrees
  bool end_mirror = true;
  double block = 0.0;                  // thickness of a block of index 1.5 in the middle; 0: none
  std::string action = "cnts(t)r";     // string of the input mirror
  std::string window{};                // string of a window at the middle; empty: none
  double power = 1.0;                  // input power, W
};

// A beam from x = -50 along +x enters the cavity through the flat input mirror at x = 0;
// the end mirror at x = length faces it. Returns the cavity number.
int two_mirror_cavity(const CavitySetup& c) {
  start_run();
  lucetra::lq_set({.lambda = lambda_mm});
  add_beam({.x = -50, .w = 0.3, .power = c.power, .name = "# in"});
  const int m1 = add_surface({.comp = add_component(-1), .x = 0, .normal = 0, .half_aperture = 20,
                              .action = c.action, .name = "# M1", .r = std::sqrt(c.r1), .t = c.t1 < 0 ? std::sqrt(1 - c.r1) : c.t1,
                              .data_out = true});
  if (c.block > 0) {
    set_medium(1, 1.5);
    lens(c.length / 2 - c.block / 2, 0, 0, c.block, 0, 0, 1, 20, "# B");
  }
  if (!c.window.empty())
    add_surface({.comp = add_component(-1), .x = c.length / 2, .normal = 0, .half_aperture = 20, .action = c.window,
                 .name = "# W", .r = 0.0, .t = 1.0});
  if (c.end_mirror)
    add_surface({.comp = add_component(-1), .x = c.length, .normal = c.tilt, .half_aperture = 20,
                 .curvature = c.radius == 0.0 ? 0.0 : -1.0 / c.radius, .action = "r", .name = "# M2",
                 .r = std::sqrt(c.r2), .t = std::sqrt(1 - c.r2), .data_out = true});
  close_layout();
  return cavity_at(m1, c.tuning, c.level, c.nic);
}

// Standard error of the child into "err.txt".
void capture_stderr() {
  const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (e >= 0) ::dup2(e, 2);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}

const lucetra::cavity_data& cav(int n) { return layout().ca(n); }

// ------------------------------------------------------------------------- cycles and headings

TEST(CavityCycles, HeadingsOfTheTestCyclesAndNoneForTheFinalCycle) {
  const auto one = test_support::run_layout_child("headings_nic0", [] {
    two_mirror_cavity({.nic = 0});
    lucetra::lq_set({.iprsd = 1, .ipctl = 1});
    lucetra::lq_trace();
  });
  const std::string a = one.out();
  EXPECT_EQ(count(a, "*** First test cycle to evaluate data of cavity 1:"), 1u) << a;
  EXPECT_EQ(count(a, "Second test cycle"), 0u) << a;
  EXPECT_EQ(count(a, "Last"), 0u) << a;
  EXPECT_EQ(count(a, "*** Evaluated data of cavity 1 (when in resonance):"), 1u) << a;

  const auto three = test_support::run_layout_child("headings_nic1", [] {
    two_mirror_cavity({.nic = 1});
    lucetra::lq_set({.iprsd = 1, .ipctl = 1});
    lucetra::lq_trace();
  });
  const std::string b = three.out();
  // Two rounds of test cycles: the first, and the repetition from the eigenray estimate.
  EXPECT_EQ(count(b, "*** First test cycle to evaluate data of cavity 1:"), 2u) << b;
  EXPECT_EQ(count(b, "*** Second test cycle to evaluate data of cavity 1:"), 2u) << b;
  EXPECT_EQ(count(b, "*** Third test cycle to evaluate data of cavity 1:"), 2u) << b;
  EXPECT_EQ(count(b, "*** Repetition 1 of cavity test cycles to (further) approach the eigenray of cavity 1:"), 1u)
      << b;
  EXPECT_EQ(count(b, "*** Final cycle for cavity 1:"), 1u) << b;
  EXPECT_EQ(count(b, "test cycle to evaluate"), 6u) << b;
  EXPECT_LT(b.find("*** Third"), b.find("*** Repetition 1")) << b;
}

TEST(CavityCycles, DataLinesOnlyAtTheStartAndInTheFinalCycleUnlessAsked) {
  for (const int iwctl : {0, 1}) {
    const auto child = test_support::run_layout_child("data_lines_" + std::to_string(iwctl), [iwctl] {
      two_mirror_cavity({.nic = 1});
      lucetra::lq_set({.output2 = "rs s2 act", .iwctl = iwctl});
      lucetra::lq_trace(1, "cav.txt");
    });
    const std::string f = child.file("cav.txt");
    // M2 (surface 2) ends a segment in each of the 2 x 3 test cycles and in the final one.
    std::size_t lines_m2 = 0;
    for (const auto& line : test_support::split_lines(f)) {
      std::istringstream in(line);
      std::string rs, s2, act;
      if (in >> rs >> s2 >> act && s2 == "2" && act == "r") ++lines_m2;
    }
    EXPECT_EQ(lines_m2, iwctl == 0 ? 1u : 7u) << f;
  }
}

// ------------------------------------------------------------------------- laws of the results

TEST(CavityEvaluation, FreeSpectralRangeFinesseBandwidthEigenmodeAndGouyPhase) {
  struct Case {
    double block;                      // thickness of the block of index 1.5
    double radius;
  };
  for (const Case k : {Case{0.0, 500.0}, Case{20.0, 300.0}}) {
    test_support::run_layout_child("laws", [k] {
      const double L = 100;
      const int n = two_mirror_cavity({.radius = k.radius, .r1 = 0.9, .r2 = 0.98, .level = 3, .block = k.block});
      lucetra::lq_trace();
      const auto& c = cav(n);
      const double path = 2 * (L - k.block + 1.5 * k.block);
      const double fsr = 299792458.0 / (path * 1e-3);
      require_near(c.fsr, fsr, "FSR");
      require(&lucetra::cavities(n) == &c, "the cavities view shows the record after the trace");
      const double a = std::sqrt(0.9 * 0.98);
      const double fin = (pi / 2) / std::asin((1 - a) / (2 * std::sqrt(a)));
      require_near(c.fin, fin, "finesse");
      require_near(c.bw, fsr / fin, "bandwidth");
      if (k.block == 0) {
        // Flat-concave: the waist sits on the flat mirror.
        const double z0 = std::sqrt(L * (k.radius - L));
        for (int q = 0; q < 2; ++q) {
          require_near(c.ez0[q], z0, "Rayleigh range", 1e-4);
          require(std::abs(c.ez[q]) < 1e-6 * z0, "waist at the flat mirror");
          require_near(c.ew0[q], std::sqrt(z0 * lambda_mm / pi), "waist radius", 1e-4);
        }
        const double g = std::acos(std::sqrt(1 - L / k.radius));
        require_near(c.gph[0] + c.gph[1], 2 * g, "round-trip Gouy phase", 1e-4);
        for (int q = 0; q < 2; ++q) require_near(c.msp[q], fsr * g / pi, "mode spacing", 1e-4);
      }
    });
  }
}

TEST(CavityEvaluation, CirculatingPowerOnResonanceAndTheEnhancement) {
  test_support::run_layout_child("level2_power", [] {
    const int n = two_mirror_cavity({.r1 = 0.81, .r2 = 1.0, .level = 2});
    lucetra::lq_trace();
    const auto& s = layout();
    const int start = s.nc(1).irs;
    // a = 0.9: enhancement 10 on the transmitted field.
    require_near(std::abs(cav(n).enh), 10.0, "enhancement", 1e-9);
    require_near(std::norm(s.rs(start).a), 0.19 / std::pow(1 - 0.9, 2), "circulating power", 1e-9);
  });
  test_support::run_layout_child("half_tuned", [] {
    const int n = two_mirror_cavity({.r1 = 0.81, .r2 = 1.0, .tuning = 0.5, .level = 2});
    lucetra::lq_trace();
    const auto e = cav(n).enh;
    require(std::abs(e - std::complex<double>(1.0 / 1.9)) < 1e-9, "tuning 0.5: 1/(1 + a)");
  });
}

TEST(CavityEvaluation, FinesseUndefinedDarkAndLosslessCavities) {
  const auto low = test_support::run_layout_child("finesse_undefined", [] {
    const int n = two_mirror_cavity({.r1 = 0.01, .r2 = 1.0, .level = 2});
    lucetra::lq_trace();
    require(cav(n).fin == 0.0 && cav(n).bw == 0.0, "finesse and bandwidth unchanged");
  });
  EXPECT_NE(low.out().find(",  Finesse undefined!"), std::string::npos) << low.out();

  const auto dark = test_support::run_layout_child("dark", [] {
    capture_stderr();
    two_mirror_cavity({.level = 2, .power = 0.0});
    lucetra::lq_trace();
  });
  EXPECT_NE(dark.out().find(",  Finesse = n/a"), std::string::npos) << dark.out();
  EXPECT_EQ(dark.out().find("impedance"), std::string::npos) << dark.out();
  EXPECT_NE(dark.file("err.txt").find("No light in cavity #1!"), std::string::npos) << dark.file("err.txt");

  const auto lossless = test_support::run_layout_child("lossless", [] {
    capture_stderr();
    const int n = two_mirror_cavity({.r1 = 1.0, .t1 = 0.5, .r2 = 1.0, .level = 2});
    lucetra::lq_trace();
    const auto& s = layout();
    require(cav(n).enh == std::complex<double>(1.0), "enhancement stored as 1");
    require(std::isfinite(cav(n).fin), "no infinity in the record");
    require_near(std::abs(s.rs(s.nc(1).irs).a), 0.5, "amplitude unchanged", 1e-9);
  });
  EXPECT_NE(lossless.file("err.txt").find("No loss in cavity #1! Resonance enhancement ignored."), std::string::npos)
      << lossless.file("err.txt");
  EXPECT_EQ(lossless.file("err.txt").find("Round-trip factor"), std::string::npos) << lossless.file("err.txt");
}

// A round-trip gain (a above 1: the cavity M1 - M3 holds the cavity M2 - M3, whose enhanced
// light comes back to M1 stronger than it left): no finesse and no bandwidth are computed,
// the record keeps its values, and the warning on the missing loss names the factor.
TEST(CavityEvaluation, ARoundTripGainLeavesTheFinesseUndefined) {
  const auto child = test_support::run_layout_child("round_trip_gain", [] {
    capture_stderr();
    start_run();
    lucetra::input_c(std::vector<std::string>{
        "b 0., 0., 0.3, p=1. # laser",
        "c cnts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=3 # M1",
        "c cnts(t)r, 150., 0., rd=10., r=0.9, t=0.1, mct=3 # M2",
        "c r, 250., 0., rd=10., rc=-500., r=1. # M3",
    });
    lucetra::lq_trace();
    require(cav(1).fin == 0.0 && cav(1).bw == 0.0, "finesse and bandwidth of the record kept");
    require(cav(2).fin > 0.0 && cav(2).bw > 0.0, "the inner cavity has its finesse");
  });
  const std::string out = child.out(), err = child.file("err.txt");
  EXPECT_NE(out.find("*** Round-trip phase = 0.000E+0,  FSR = 999.3E+6,  Finesse undefined!\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Finesse = -"), std::string::npos) << out;
  EXPECT_EQ(out.find("Bandwidth =-"), std::string::npos) << out;
  EXPECT_NE(err.find("     No loss in cavity #1! Resonance enhancement ignored.\n"
                     " *** WARNING from LQ_TRACE:\n"
                     "     Round-trip factor of cavity #1 is 1.849E+0 (above 1)!\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(count(err, "(above 1)!"), 1u) << err;
}

// Below level 3 the final cycle runs with the entering beam. When it is not the eigenmode its
// Gouy sum over a round trip belongs to no cavity: the eigenmode's phase is printed and kept
// instead, the value that level 3 (which traces the eigenmode itself) prints. The entering
// beam (waist 0.3 at 50 before the coupler) matches none of these cavities.
TEST(CavityEvaluation, RoundTripGouyPhaseOfTheEigenmodeAtEveryLevel) {
  struct Case {
    std::string what;
    std::vector<std::string> lines;    // "@" stands for the level
    std::string gouy, spacing;         // the lines level 3 prints, after "of cavity 1:  " and "in cavity 1:  "
  };
  const std::string in = "b -50., 0., 0.3, p=1. # in";
  const std::vector<Case> cases = {
      {"flat_r500",
       {in, "c crts(t)r, 0., 0., rd=20., ag=0., r=0.81, t=0.19, mct=@, dtu=0. # C >",
        "c s(t)r, 100., 0., rd=20., c=-0.002, r=0.9, t=0.1 # E >", "c d, -60., 0., rd=20. # DR >",
        "c d, 120., 0., rd=20., ag=180. # DT >"},
       "26.57 + 26.57 = 53.13",
       "Tangent. plane:  221.2E+6,  Sagittal plane:  221.2E+6"},
      {"r60_r60",
       {in, "c crts(t)r, 0., 0., rd=20., ag=0., rc=60., r=0.81, t=0.19, mct=@, dtu=0. # C >",
        "c s(t)r, 100., 0., rd=20., rc=-60., r=0.9, t=0.1 # E >", "c d, -60., 0., rd=20. # DR >",
        "c d, 120., 0., rd=20., ag=180. # DT >"},
       "131.81 + 131.81 = -96.38",
       "Tangent. plane:  1.098E+9,  Sagittal plane:  1.098E+9"},
      // An equilateral ring of 300 mm; M3 (R 200, 30 degrees of incidence) focuses the planes
      // differently.
      {"ring",
       {in, "c crts(t)r, 0., 0., rd=10., ag=30., r=0.81, t=0.19, mct=@ # C",
        "c r, 100., 0., rd=10., ag=150., r=1. # M2",
        "c r, 50., 86.6025403784439, rd=10., ag=-90., rc=200., r=1. # M3",
        "c d, -50., 86.6025403784439, rd=20., ag=-30. # DR"},
       "68.53 + 53.70 = 122.23",
       "Tangent. plane:  380.5E+6,  Sagittal plane:  298.1E+6"},
  };
  for (const Case& k : cases)
    for (const int level : {1, 2, 3}) {
      SCOPED_TRACE(k.what + " at level " + std::to_string(level));
      const auto child = test_support::run_layout_child("mode_gouy_" + k.what + std::to_string(level), [&] {
        std::vector<std::string> lines = k.lines;
        for (auto& l : lines)
          if (const auto at = l.find('@'); at != std::string::npos) l.replace(at, 1, std::to_string(level));
        start_run();
        lucetra::input_c(lines);
        lucetra::lq_trace();
        // The record holds what is printed.
        const auto& c = cav(1);
        std::printf("RECORD %.2f + %.2f\n", c.gph[0] * 180 / pi, c.gph[1] * 180 / pi);
        std::printf("SPACING %.17g %.17g\n", c.msp[0], c.msp[1]);
      });
      const std::string out = child.out();
      EXPECT_NE(out.find("*** Round-trip Gouy phase of cavity 1:  " + k.gouy + "\n"), std::string::npos) << out;
      EXPECT_NE(out.find("*** Mode spacing in cavity 1:  " + k.spacing + "\n"), std::string::npos) << out;
      EXPECT_NE(out.find("RECORD " + k.gouy.substr(0, k.gouy.find(" = ")) + "\n"), std::string::npos) << out;
      const std::size_t at = out.find("SPACING ");
      ASSERT_NE(at, std::string::npos) << out;
      std::istringstream record(out.substr(at + 8));
      double t = 0, s = 0;
      record >> t >> s;
      const std::size_t sag = k.spacing.find("Sagittal plane:  ");
      EXPECT_NEAR(t, std::stod(k.spacing.substr(17)), 5e-4 * t) << out;
      EXPECT_NEAR(s, std::stod(k.spacing.substr(sag + 17)), 5e-4 * s) << out;
    }
}

// ------------------------------------------------------------------------- stability and alignment

// The notes are bold with the bell on a terminal; a file gets their plain text.
TEST(CavityEvaluation, StabilityNotes) {
  struct Case {
    double radius;
    const char* note;
  };
  for (const Case k : {Case{-500.0, "  Cavity 1 unstable!"}, Case{0.0, "  Mode of Cavity 1 undefined!"}}) {
    const auto child = test_support::run_layout_child("stability", [k] {
      two_mirror_cavity({.radius = k.radius, .level = 1});
      lucetra::lq_trace();
    });
    const std::string out = child.out();
    for (const char* label : {"*** Tangent. plane:", "*** Sagittal plane:"})
      EXPECT_NE(out.find(std::string(label) + k.note + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Mode matching"), std::string::npos) << out;
  }
}

TEST(CavityEvaluation, OpenOrMisalignedLightPath) {
  const auto open = test_support::run_layout_child("not_closed", [] {
    capture_stderr();
    const int n = two_mirror_cavity({.end_mirror = false});
    lucetra::lq_trace();
    require(cav(n).mis[0] == lucetra::huge && cav(n).mis[1] == lucetra::huge, "mismatch: not closed");
    require(layout().inc == 0, "no cavity left open");
  });
  EXPECT_NE(open.file("err.txt").find("Light path of cavity 1 not closed!"), std::string::npos)
      << open.file("err.txt");

  const auto tilted = test_support::run_layout_child("tilted", [] {
    capture_stderr();
    two_mirror_cavity({.level = 1, .tilt = 0.5});
    lucetra::lq_trace();
  });
  EXPECT_NE(tilted.file("err.txt").find("Light path of cavity 1 badly aligned or not closed at all!"),
            std::string::npos)
      << tilted.file("err.txt");
}

// ------------------------------------------------------------------------- levels and repetitions

TEST(CavityEvaluation, LevelZeroGoesOnceAroundWithoutEvaluation) {
  const auto child = test_support::run_layout_child("level0", [] {
    const int n = two_mirror_cavity({.level = 0});
    lucetra::lq_trace();
    require(cav(n).fsr == 0.0, "no free spectral range");
    require(layout().nsb >= 1, "the output split");
  });
  EXPECT_EQ(child.out().find("Evaluated data"), std::string::npos) << child.out();
}

TEST(CavityEvaluation, LevelThreeHandsTheEigenmodeToTheStartSegment) {
  test_support::run_layout_child("level3", [] {
    const int n = two_mirror_cavity({.level = 3, .nic = 1});
    lucetra::lq_trace();
    const auto& s = layout();
    const auto& start = s.rs(s.nc(1).irs);
    for (int q = 0; q < 2; ++q) {
      require_near(start.z0[q], cav(n).ez0[q], "Rayleigh range of the start segment", 1e-12);
      require_near(start.w0[q], cav(n).ew0[q], "waist radius of the start segment", 1e-12);
    }
    require(start.ip == -1 - n, "the eigenray slot is the parent of the start segment");
  });
}

TEST(CavityEvaluation, RepetitionsFindTheAxisOfATiltedEndMirror) {
  test_support::run_layout_child("eigenray", [] {
    // Tilting the concave end mirror by theta moves its centre of curvature, and with it the
    // cavity axis (normal to the flat input mirror), by R sin(theta) along the input mirror.
    const double theta = 0.01;
    const int n = two_mirror_cavity({.level = 1, .nic = 3, .tilt = theta});
    lucetra::lq_trace();
    const auto& s = layout();
    const auto& slot = s.rs(-1 - n);
    const double shift = 500.0 * std::sin(theta * pi / 180);
    require_near(slot.rd, -shift, "eigenray position on the input mirror", 1e-6);
    require_near(cav(n).er[0], shift, "misalignment of the entering beam", 1e-6);
    require(std::abs(cav(n).mis[0]) < 1e-9 && std::abs(cav(n).mis[1]) < 1e-9, "the final round trip closes");
    require(s.nc(1).nrep == 3, "three repetitions");
    const auto& start = s.rs(s.nc(1).irs);
    require_near(start.w0[0], 0.3, "level 1: the start segment keeps the entering beam's waist", 1e-9);
  });
}

// The incoming misalignment of a square ring, read from data lines: the coupler C at the
// origin, at 45 degrees or turned to 225 (its normal flipped), alone or as the coated face of
// a plate of index 1.5 (5 mm thick; the ring side or the input side of the plate shifted by
// its offset). An aligned ring gives 0 in all four; a beam tilted by 0.02 degrees gives
// -0.02 whichever way C's normal points.
TEST(CavityEvaluation, IncomingMisalignmentAtACouplerEitherWayRound) {
  struct Case {
    std::string what;
    double normal;                     // of C, degrees
    bool body;
    double tilt;                       // of the entering beam, degrees
    double want;                       // incoming misalignment, degrees
  };
  const std::vector<Case> cases = {
      {"alone_45", 45, false, 0, 0},
      {"alone_225", 225, false, 0, 0},
      {"plate_45", 45, true, 0, 0},
      {"plate_225", 225, true, 0, 0},
      {"alone_45_tilted", 45, false, 0.02, -0.02},
      {"alone_225_tilted", 225, false, 0.02, -0.02},
  };
  // Offset of a ray crossing the plate at 45 degrees, across its direction.
  const double inside = std::asin(std::sin(pi / 4) / 1.5);
  const double shift = 5.0 * std::sin(pi / 4 - inside) / std::cos(inside);
  const auto fmt = [](double x) { return std::to_string(x); };
  std::vector<test_support::LayoutChild> children;
  for (const Case& k : cases)
    children.push_back(test_support::run_layout_child("ring_incoming_" + k.what, [&] {
      // The ring side of a plate at 45 degrees runs at the offset; a plate at 225 shifts the input.
      const double ring = k.body && k.normal == 45 ? shift : 0.0;
      const double in = k.body && k.normal == 225 ? -shift : 0.0;
      const std::string c = ", 0., 0., rd=10., ag=" + fmt(k.normal) + ", r=0.81, t=0.19, mct=2, nic=1 # C";
      std::vector<std::string> lines = {"x rix=[1.5]", "b -50., " + fmt(in) + ", 0.3, ag=" + fmt(k.tilt) + ", p=1. # in"};
      if (k.body) {
        lines.push_back("d crts(t)r" + c + ", m=1");
        lines.push_back("+ t, dx=5., r=0., t=1.");
      } else {
        lines.push_back("c crts(t)r" + c);
      }
      lines.push_back("c r, 100., " + fmt(ring) + ", rd=10., ag=135., r=1. # M2");
      lines.push_back("c r, 100., 100., rd=10., ag=-135., rc=1000., r=1. # M3");
      lines.push_back("c r, " + fmt(ring) + ", 100., rd=10., ag=-45., r=1. # M4");
      lines.push_back("c d, 0., -50., rd=20., ag=90. # DR");
      lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
      lucetra::input_c(lines);
      lucetra::lq_set({.lambda = lambda_mm});
      lucetra::lq_trace();
      require(layout().mnca == 1 && layout().nc(1).nrep == 1, "the ring traced with one repetition");
      std::printf("INCOMING %.17g\n", cav(1).er[2]);
    }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string out = children[i].out();
    const std::size_t at = out.find("INCOMING ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NEAR(std::stod(out.substr(at + 9)), cases[i].want, 1e-5) << out;
    EXPECT_NE(out.find("*** Misalignment w.r.t. cavity eigenray:"), std::string::npos) << out;
  }
}

TEST(CavityCycles, ASurfacePassedTwiceReturnsToItsFirstPassage) {
  test_support::run_layout_child("twice", [] {
    // The window reads "t" going out and the second "t" coming back; were it to resume
    // from the later passage, the next cycle would reach its "n".
    two_mirror_cavity({.level = 1, .nic = 1, .window = "ttn"});
    lucetra::lq_trace();
    const auto& s = layout();
    const int w = 2;
    std::string acts;
    for (int j = s.nc(1).irs; j < tracer().irn; ++j)
      if (s.rs(j).s2 == w && s.rs(j + 1).ip == j) acts += s.rs(j + 1).act.al;
    require(acts == "tt", "final cycle through the window: " + acts);
  });
}

TEST(CavityEvaluation, EigenraySlotOfAHighNumberedCavity) {
  test_support::run_layout_child("slot12", [] {
    two_mirror_cavity({.level = 1});
    auto& s = layout();
    const int m1 = s.ca(1).isf;
    s.ca(1).isf = -99;
    for (int i = 2; i <= 11; ++i) cavity_at(-99);
    const int n = cavity_at(m1, 0.0, 1, 1);
    require(n == 12, "cavity 12");
    lucetra::lq_trace();
    require(s.lnrs <= -13, "the store grew downward");
    require(s.rs(s.nc(1).irs).ip == -13, "slot -1 - 12");
  });
}

TEST(CavityEvaluation, GouyLinesAfterTheFinalCycleAndNoRequestsDuringTests) {
  const auto child = test_support::run_layout_child("gouy_lines", [] {
    capture_stderr();
    two_mirror_cavity({.level = 3, .nic = 1});
    lucetra::lq_trace(1, std::nullopt, nullptr, "# M2@2");
  });
  const std::string out = child.out();
  EXPECT_NE(out.find("*** Round-trip Gouy phase of cavity 1:  26.57 + 26.57 = 53.13"), std::string::npos) << out;
  EXPECT_NE(out.find("*** Mode spacing in cavity 1:  Tangent. plane:  221.2E+6,  Sagittal plane:  221.2E+6"),
            std::string::npos)
      << out;
  EXPECT_NE(child.file("err.txt").find("Only 1 hit(s) found at surface '# M2@2'!"), std::string::npos)
      << child.file("err.txt");
}

// An outer cavity M1 - M2 with the inner cavity M3 - M2 inside it: the light enters the
// inner one through M3 and leaves it towards M1 through the split at M3.
std::pair<int, int> nested_cavities(int outer_nic) {
  start_run();
  lucetra::lq_set({.lambda = lambda_mm});
  add_beam({.x = -50, .w = 0.3, .name = "# in"});
  const int m1 = add_surface({.comp = add_component(-1), .x = 0, .normal = 0, .half_aperture = 20,
                              .action = "cnts(t)r", .name = "# M1", .r = std::sqrt(0.9), .t = std::sqrt(0.1)});
  const int m3 = add_surface({.comp = add_component(-1), .x = 50, .normal = 0, .half_aperture = 20,
                              .action = "cnts(t)r", .name = "# M3", .r = std::sqrt(0.8), .t = std::sqrt(0.2)});
  add_surface({.comp = add_component(-1), .x = 100, .normal = 0, .half_aperture = 20, .curvature = -1.0 / 500,
               .action = "r", .name = "# M2"});
  close_layout();
  const int outer = cavity_at(m1, 0.0, 1, outer_nic);
  const int inner = cavity_at(m3, 0.0, 1, 0);
  return {outer, inner};
}

TEST(CavityCycles, NestedCavityUnderATestedOne) {
  const auto child = test_support::run_layout_child("nested", [] {
    capture_stderr();
    const auto [outer, inner] = nested_cavities(0);
    lucetra::lq_set({.iprsd = 1, .ipctl = 1});
    lucetra::lq_trace();
    const auto& s = layout();
    require(s.inc == 0, "both cavities closed");
    require(cav(inner).inc == 2 && cav(outer).inc == 1, "nesting slots");
    // The inner cavity is evaluated in the outer one's final cycle: M3 flat, M2 R = 500 at 50.
    require_near(cav(inner).ez0[0], std::sqrt(50.0 * 450.0), "inner eigenmode", 1e-4);
  });
  const std::string out = child.out();
  EXPECT_EQ(count(out, "*** First test cycle to evaluate data of cavity 1:"), 1u) << out;
  EXPECT_EQ(count(out, "*** First auxiliary test cycle to evaluate data of cavity 2:"), 1u) << out;
  EXPECT_EQ(count(out, "*** Last auxiliary test cycle to evaluate data of cavity 2:"), 1u) << out;
  // In the outer final cycle the inner cavity has its own test cycle, without "auxiliary".
  EXPECT_EQ(count(out, "*** First test cycle to evaluate data of cavity 2:"), 1u) << out;
  const auto g2 = out.find("*** Round-trip Gouy phase of cavity 2:");
  const auto g1 = out.find("*** Round-trip Gouy phase of cavity 1:");
  EXPECT_NE(g2, std::string::npos) << out;
  EXPECT_NE(g1, std::string::npos) << out;
  EXPECT_LT(g2, g1) << out;
  EXPECT_EQ(child.file("err.txt").find("not closed"), std::string::npos) << child.file("err.txt");
}

TEST(CavityCyclesDeathTest, CAtASurfaceWithoutCavityIsFatal) {
  test_support::run_layout_child(
      "no_cavity",
      [] {
        two_mirror_cavity({});
        layout().ca(1).isf = -99;
        lucetra::lq_trace();
      },
      3, "No cavity defined at surface \"# M1\"!");
}

}  // namespace
