// Interference and the thermal lens inside cavities: a record taken up during the test
// cycles waits again after each of them, the light leaving through the input mirror meets
// the prompt reflection, a detuned cavity lets its light out as the Airy sums say, an
// absorbing block inside a cavity reads its lens back scaled, and a cavity declared on
// component data lines traces as the hand-built one.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace test_support::trace_fixture;
using test_support::require;
using test_support::split_lines;
using cplx = std::complex<double>;

constexpr double lambda_mm = 1.064e-3;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}

std::string line_of(const std::string& out, const std::string& start) {
  for (const auto& l : split_lines(out))
    if (l.rfind(start, 0) == 0) return l;
  return "";
}

// The flat input mirror M1 at x = 0 (its string `action`) and the concave end mirror M2 at
// x = 100, radius 500; the beam comes from x = -50 along +x.
struct Cavity {
  std::string action = "crts(t)r";
  std::string end_action = "r";
  double r1 = 0.81, r2 = 1.0;  // power reflectances
  double phase_r1 = 0.0;       // phase of M1's reflection, radians
  int level = 2, nic = 0;
};

int cavity(const Cavity& c) {
  lucetra::lq_set({.lambda = lambda_mm});
  add_beam({.x = -50, .w = 0.3, .power = 1.0, .name = "# in"});
  const int m1 = add_surface({.comp = add_component(-1), .x = 0, .normal = 0, .half_aperture = 20, .action = c.action,
                              .name = "# M1", .r = std::polar(std::sqrt(c.r1), c.phase_r1), .t = std::sqrt(1 - c.r1),
                              .data_out = true});
  add_surface({.comp = add_component(-1), .x = 100, .normal = 0, .half_aperture = 20, .curvature = -1.0 / 500,
               .action = c.end_action, .name = "# M2", .r = std::sqrt(c.r2), .t = std::sqrt(1 - c.r2), .data_out = true});
  return m1;
}

// ------------------------------------------------------------------------- records in test cycles

// A splitter in front of the cavity sends its reflection around the cavity to the back of
// the end mirror M2, where it waits ("i"); the transmitted branch enters the cavity and
// takes the record up in every cycle: closed provisionally in a test cycle, open again when
// the cycle closes, closed for good in the final cycle.
TEST(CavityInterference, RecordTakenUpInATestCycleWaitsAgainAfterIt) {
  struct Case {
    int nic;
    std::size_t cycles;  // test cycles and the final one
  };
  for (const Case k : {Case{0, 2}, Case{1, 7}}) {
    const auto child = test_support::run_layout_child("cavint_reopen_" + std::to_string(k.nic), [k] {
      start_run();
      lucetra::lq_set({.lambda = lambda_mm});
      add_beam({.x = -60, .w = 0.3, .power = 1.0, .name = "# in"});
      add_surface({.comp = add_component(-1), .x = -30, .normal = -45, .half_aperture = 10, .action = "s(t)r",
                   .name = "# S", .r = std::sqrt(0.5), .t = std::sqrt(0.5)});
      const int m1 = add_surface({.comp = add_component(-1), .x = 0, .normal = 0, .half_aperture = 20,
                                  .action = "cnts(t)r", .name = "# M1", .r = std::sqrt(0.9), .t = std::sqrt(0.1)});
      add_surface({.comp = add_component(-1), .x = 100, .normal = 0, .half_aperture = 20, .curvature = -1.0 / 500,
                   .action = "i(t)r", .name = "# M2", .r = std::sqrt(0.98), .t = std::sqrt(0.02)});
      mirror(-30, 50, 135, 10, "# A");
      mirror(150, 50, 45, 10, "# B");
      mirror(150, 0, -45, 10, "# C");
      close_layout();
      cavity_at(m1, 0.0, 3, k.nic);
      lucetra::lq_set({.iprsd = 1, .ipctl = 1});
      lucetra::lq_trace();
      const auto& s = layout();
      // Record 1: the beam waiting at M2 (surface 3); record 2: the "n" of the "c" group.
      require(s.in(1).isf == 0 && s.in(1).irs[0] == 5, "the waiting record closed for good");
      require(s.in(1).irs[1] > 5, "its second segment from the final cycle");
      require(s.in(2).isf == 0 && s.npin == 0, "no record left in use");
    });
    const std::string out = child.out();
    // The interference in every cycle, each time with the waiting segment 5.
    EXPECT_EQ(count(out, "*** Interference of ray segment "), k.cycles) << out;
    EXPECT_EQ(count(out, " with 5t at surface 3.  Phase difference:"), k.cycles) << out;
    EXPECT_EQ(count(out, "*** First test cycle to evaluate data of cavity 1:"), k.nic + 1) << out;
    EXPECT_EQ(out.find("Pending interference not yet finished!"), std::string::npos) << out;
  }
}

// ------------------------------------------------------------------------- the light leaving

// The "c" group of the input mirror stores the prompt reflection; at the close of the final
// cycle the circulating beam ends as "i" and the "s(t)" split of that hit lets it out through
// the input mirror, where it meets the stored reflection. With amplitude coefficients
// r1 = sqrt(R1), t1 = sqrt(1 - R1) and r2 = 1 and the enhancement 1/(1 - a e^(i phi)), the
// final cycle turns the phase by phi once, at the close (less the round-trip phase, 0 here):
// the sum is r1 + t1^2 r2 e^(i phi) / (1 - a e^(i phi)).
TEST(CavityInterference, LeakingBeamMeetsThePromptReflection) {
  for (const double tuning : {0.0, 0.25, 0.5}) {
    const auto child = test_support::run_layout_child("cavint_leak_" + std::to_string(tuning), [tuning] {
      start_run();
      const int m1 = cavity({});
      close_layout();
      cavity_at(m1, tuning, 2, 0);
      lucetra::lq_set({.iprsd = 1});
      lucetra::lq_trace();
      const auto& s = layout();
      const double r1 = 0.9, t1 = std::sqrt(0.19), a = r1;
      const cplx turn = std::polar(1.0, 2 * std::numbers::pi * tuning);
      const cplx want = r1 + t1 * t1 * turn / (1.0 - a * turn);
      const auto& rec = s.in(1);
      require(rec.act.al == 'r' && rec.irs[0] == 1, "the prompt reflection of the entering segment");
      require(rec.isf == 0 && rec.irs[1] > 1, "closed by the leaking beam");
      // The sum continues as the child of the entering segment.
      int joint = 0;
      for (int i = rec.irs[1] + 1; i <= tracer().irn; ++i)
        if (s.rs(i).ip == 1) joint = i;
      require(joint > 0, "a joint segment after the entering one");
      require(std::abs(s.rs(joint).a - want) < 1e-9,
              "joint amplitude " + std::to_string(s.rs(joint).a.real()) + " " + std::to_string(s.rs(joint).a.imag()));
      std::printf("JOINT %d LEAK %d\n", joint, rec.irs[1]);
    });
    const std::string out = child.out();
    const std::string joint = line_of(out, "JOINT ");
    ASSERT_FALSE(joint.empty()) << out;
    const int leak = std::stoi(joint.substr(joint.find("LEAK ") + 5));
    EXPECT_NE(out.find("*** Interference of ray segment " + std::to_string(leak) + "t with 1r at surface 1."),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("No interference of ray segment"), std::string::npos) << out;
  }
}

// A detuned cavity read from data lines sends its light out as the Airy sums say. The
// coupler C (R = 0.81, T = 0.19) takes the beam in; the end mirror E (a ring: the mirror
// after the curved one) lets T_E out to the dump DT, and the light leaking back through C
// meets the prompt reflection on its way to the dump DR. With the reader's coefficients
// r = i sqrt(R), t = sqrt(T), the product m of the mirrors' r after C and the tuned round-trip
// factor aq = r_C m e^(i phi): E_r = r_C + t_C^2 m e^(i phi) / (1 - aq), and behind E the
// magnitude t_C |r before E| t_E / |1 - aq|. A cavity held on resonance (level 2) has
// e^(i phi) = e^(2 pi i tuning) over the phase of r_C m, level 1 the turn of the tuning alone.
struct LeakCase {
  std::string what;
  bool ring;
  double re, te;                       // power reflectance and transmittance of E
  int level;
  double tuning;
};

std::vector<std::string> leak_layout(const LeakCase& k) {
  const auto num = [](double x) {
    std::ostringstream o;
    o.precision(12);
    o << x;
    std::string t = o.str();
    return t.find_first_of(".e") == std::string::npos ? t + "." : t;
  };
  const std::string keys = ", r=0.81, t=0.19, mct=" + std::to_string(k.level) + ", dtu=" + num(k.tuning);
  const std::string end = ", r=" + num(k.re) + ", t=" + num(k.te) + " # E >";
  if (!k.ring)
    return {"b -50., 0., 0.3, p=1. # in", "c crts(t)r, 0., 0., rd=20., ag=0." + keys + " # C >",
            "c s(t)r, 100., 0., rd=20., c=-0.002" + end, "c d, -60., 0., rd=20. # DR >",
            "c d, 120., 0., rd=20., ag=180. # DT >"};
  // A square ring; the prompt reflection and the leaking light go down to DR.
  return {"b -50., 0., 0.3, p=1. # in",
          "c crts(t)r, 0., 0., rd=10., ag=45." + keys + " # C >",
          "c r, 100., 0., rd=10., ag=135., r=1. # M2",
          "c r, 100., 100., rd=10., ag=-135., rc=1000., r=1. # M3",
          "c s(t)r, 0., 100., rd=10., ag=-45." + end,
          "c d, 0., -50., rd=10., ag=90. # DR >",
          "c d, -50., 100., rd=10. # DT >"};
}

TEST(CavityInterference, DetunedCavityLetsItsLightOutAsTheAirySums) {
  std::vector<LeakCase> cases;
  for (const bool ring : {false, true})
    for (const auto& [end, re, te] : {std::tuple{"closed", 1.0, 0.0}, {"open", 0.9, 0.1}, {"lossy", 0.9, 0.05}})
      for (const int level : {1, 2})
        for (const double tuning : {0.0, 0.1, 0.25, 0.4})
          cases.push_back({std::string(ring ? "ring_" : "linear_") + end + "_" + std::to_string(level) + "_" +
                               std::to_string(tuning).substr(0, 4),
                           ring, re, te, level, tuning});
  // All the traces first: a child that starts again from the top of the test stops at its
  // own trace, before the checks of the cases ahead of it.
  std::vector<test_support::LayoutChild> children;
  for (const LeakCase& k : cases)
    children.push_back(test_support::run_layout_child("cavint_airy_" + k.what, [&k] {
      lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
      lucetra::input_c(leak_layout(k));
      lucetra::lq_set({.lambda = lambda_mm});
      lucetra::lq_trace();
      const auto& s = layout();
      const int dr = k.ring ? 5 : 3;
      require(s.ns == dr + 1 && s.mnca == 1, "the layout as read");
      // The segments that reach the dumps, and the circulating start segment.
      for (int i = 1; i <= tracer().irn; ++i)
        if (s.rs(i).s2 == dr || s.rs(i).s2 == dr + 1)
          std::printf("%s %.17g %.17g\n", s.rs(i).s2 == dr ? "DR" : "DT", s.rs(i).a.real(), s.rs(i).a.imag());
      std::printf("CIRC %.17g\n", std::norm(s.rs(s.nc(1).irs).a));
    }));
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const LeakCase& k = cases[c];
    const auto& child = children[c];
    SCOPED_TRACE(k.what);
    const auto field = [&](const std::string& key) {
      const std::string l = line_of(child.out(), key + " ");
      std::istringstream in(l.substr(key.size()));
      double re = 0, im = 0;
      in >> re >> im;
      return cplx(re, im);
    };
    ASSERT_FALSE(line_of(child.out(), "DR ").empty()) << child.out();
    ASSERT_FALSE(line_of(child.out(), "DT ").empty()) << child.out();
    const cplx i(0.0, 1.0);
    const cplx rc = 0.9 * i, tc = std::sqrt(0.19), re = std::sqrt(k.re) * i, te = std::sqrt(k.te);
    const cplx m = k.ring ? i * i * re : re;  // M2 and M3 reflect fully
    const cplx before = k.ring ? i * i : 1.0;
    const cplx turn = std::polar(1.0, 2 * std::numbers::pi * k.tuning);
    const cplx e_phi = k.level > 1 ? turn * std::polar(1.0, -std::arg(rc * m)) : turn;
    const cplx aq = rc * m * e_phi;
    const cplx want_r = rc + tc * tc * m * e_phi / (1.0 - aq);
    const double want_t = std::abs(tc * before * te / (1.0 - aq));
    const cplx got_r = field("DR");
    EXPECT_NEAR(got_r.real(), want_r.real(), 1e-9) << child.out();
    EXPECT_NEAR(got_r.imag(), want_r.imag(), 1e-9) << child.out();
    EXPECT_NEAR(std::abs(field("DT")), want_t, 1e-9) << child.out();
    if (std::abs(k.re + k.te - 1.0) < 1e-12) {
      EXPECT_NEAR(std::norm(got_r) + std::norm(field("DT")), 1.0, 1e-9) << "lossless: all the light leaves";
    }
    // The circulating power is that of the start segment: t_C^2 / |1 - aq|^2.
    EXPECT_NEAR(std::stod(line_of(child.out(), "CIRC ").substr(5)), std::norm(tc / (1.0 - aq)), 1e-9) << child.out();
  }
}

// ------------------------------------------------------------------------- thermal lens

constexpr double kappa = 2e-3;
const char* const columns = "rs s2 w0t z0t z1t z2t pa tlt tls";

// Data rows of the terminal (first column a number) by column key.
std::vector<std::vector<std::string>> rows_of(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : split_lines(out)) {
    std::istringstream in(line);
    std::vector<std::string> cols;
    for (std::string c; in >> c;) cols.push_back(c);
    if (cols.size() < 9 || cols[0].find_first_not_of("0123456789") != std::string::npos) continue;
    rows.push_back(cols);
  }
  return rows;
}

// An absorbing block inside the cavity: the pre-pass registers both passes of the final
// cycle in one group, divided by the mode-matching factors and the squared enhancement;
// the real trace reads the group back multiplied by them, so the final cycle's focal
// length is that of the lens powers 2 kappa pabs / ms of its two passes. A cavity of two
// flat mirrors has no mode and no mode matching: its lens stays unscaled (not infinite).
TEST(CavityInterference, ThermalLensInsideACavityIsScaledByTheCavity) {
  for (const double radius : {500.0, 0.0}) {
    const auto child = test_support::run_layout_child("cavint_thermal_" + std::to_string(radius), [radius] {
      start_run();
      const int m1 = cavity({.action = "cnts(t)r"});
      layout().sf(2).c = {radius == 0.0 ? 0.0 : -1.0 / radius, radius == 0.0 ? 0.0 : -1.0 / radius};
      set_medium(1, 1.5, 0.01);
      set_thermal(1, kappa);
      const auto b = lens(40, 0, 0, 20, 0, 0, 1, 20, "# B");
      close_layout();
      cavity_at(m1, 0.0, 2, 0);
      layout().output[0] = lucetra::fixed_text(columns, 128);
      layout().tlt_ = 1;
      lucetra::lq_trace();
      layout().tlt_ = 0;
      const auto& s = layout();
      const auto& c = s.cp(s.sf(b.first).cp);
      const auto& cav = s.ca(1);
      require(c.tlp.allocated() && c.tlp.ubound(1) == 1, "one group");
      const double k = cav.mm[0] * cav.mm[1] * std::norm(cav.enh);
      require(radius == 0.0 ? k == 0.0 : k > 1.5, "the cavity's scale: " + std::to_string(k));
      require(std::isfinite(c.tlp(1, 1)) && std::isfinite(c.tlp(1, 2)), "a finite lens power");
      std::printf("SCALED %.17g\n", c.tlp(1, 1) * (radius == 0.0 ? 1.0 : k));
    });
    const std::string out = child.out();
    const std::string scaled = line_of(out, "SCALED ");
    ASSERT_FALSE(scaled.empty()) << out;
    // The rows of the final cycle follow the evaluated data; those in the block absorb.
    const std::size_t at = out.find("*** Evaluated data of cavity 1");
    ASSERT_NE(at, std::string::npos) << out;
    double dc = 0;
    std::vector<double> focal;
    for (const auto& r : rows_of(out.substr(at))) {
      const double pa = std::stod(r[6]);
      if (pa <= 0) continue;
      const double w0 = std::stod(r[2]), z0 = std::stod(r[3]), z1 = std::stod(r[4]), z2 = std::stod(r[5]);
      const double ms = w0 * w0 * (1 + (z1 * z2 + z1 * z1 + z2 * z2) / (3 * z0 * z0));
      dc += 2 * kappa * pa / ms;
      focal.push_back(std::stod(r[7]));
      EXPECT_EQ(r[7], r[8]);
    }
    ASSERT_EQ(focal.size(), 2u) << out;
    // The printed values carry four digits.
    EXPECT_NEAR(std::stod(scaled.substr(7)), dc, 2e-3 * dc) << radius;
    for (const double f : focal) EXPECT_NEAR(f, 1 / dc, 2e-3 / dc) << out;
  }
}

// ------------------------------------------------------------------------- from component data

// The cavity of the first test, declared on data lines: the "c" of M1's string with the keys
// dtu, mct and nic. Its trace prints and stores what the hand-built cavity gives.
TEST(CavityInterference, CavityReadFromComponentDataTracesAsTheFixture) {
  const auto show = [] {
    const auto& s = layout();
    const auto& c = s.ca(1);
    std::printf("CAV %d %.12g %d %d %.12g %.12g %.12g %.12g %.12g %.12g %.12g\n", s.mnca, c.dtu, c.mct, c.nic, c.fsr,
                c.fin, std::abs(c.enh), c.ew0[0], c.ez0[1], c.gph[0], c.mm[0]);
    for (int i = 1; i <= tracer().irn; ++i)
      std::printf("SEG %d %d %.12g %.12g\n", i, s.rs(i).s2, s.rs(i).a.real(), s.rs(i).a.imag());
  };
  const auto read = test_support::run_layout_child("cavint_read", [show] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{
        "b -50., 0., 0.3, p=1. # in",
        "c crts(t)r, 0., 0., rd=20., r=0.81, t=0.19, dtu=0.1, mct=3, nic=1 # M1>",
        "c r, 100., 0., rd=20., rc=-500., r=1., t=0. # M2>",
    });
    lucetra::lq_set({.lambda = lambda_mm, .iprsd = 1, .ipctl = 1});
    const auto& s = layout();
    require(s.ns == 2 && s.mnca == 1 && s.ca(1).isf == 1, "one cavity at M1");
    require(std::abs(s.sf(1).ra - std::polar(0.9, std::numbers::pi / 2)) < 1e-15 &&
                std::abs(s.sf(1).ta - std::sqrt(0.19)) < 1e-15 && std::abs(s.sf(2).c[0] + 1.0 / 500) < 1e-15,
            "the coefficients and the curvature of the fixture");
    lucetra::lq_trace();
    show();
  });
  const auto built = test_support::run_layout_child("cavint_built", [show] {
    start_run();
    // The reader's default phases: 90 degrees on reflection, none on transmission.
    const int m1 = cavity({.phase_r1 = std::numbers::pi / 2});
    close_layout();
    cavity_at(m1, 0.1, 3, 1);
    lucetra::lq_set({.iprsd = 1, .ipctl = 1});
    lucetra::lq_trace();
    show();
  });
  // The outside frame is the reader's own, so the line of the segment ending on it differs.
  const auto trace_lines = [](const std::string& out) {
    std::string kept;
    bool on = false;
    for (const auto& l : split_lines(out)) {
      on = on || l.rfind("Beam # 1:", 0) == 0;
      if (on && l.find(" outside") == std::string::npos) kept += l + "\n";
    }
    return kept;
  };
  const std::string a = read.out(), b = built.out();
  ASSERT_NE(a.find("Beam # 1:"), std::string::npos) << a;
  EXPECT_EQ(trace_lines(a), trace_lines(b));
  // The keys reached the record, and the trace went through the repetition.
  EXPECT_NE(a.find("CAV 1 0.1 3 1 "), std::string::npos) << a;
  EXPECT_EQ(count(a, "*** Repetition 1 of cavity test cycles"), 1u) << a;
  EXPECT_NE(a.find("*** Interference of ray segment 3t with 1r at surface 1."), std::string::npos) << a;
}

}  // namespace
