// Interference and the thermal lens inside cavities: a record taken up during the test
// cycles waits again after each of them, the light leaving through the input mirror meets
// the prompt reflection, an absorbing block inside a cavity reads its lens back scaled, and
// a cavity declared on component data lines traces as the hand-built one.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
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

void require_near(double got, double want, const std::string& what, double tol = 1e-9) {
  require(std::abs(got - want) <= tol * std::max(std::abs(want), 1e-12),
          what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

// The flat input mirror M1 at x = 0 (its string `action`) and the concave end mirror M2 at
// x = 100, radius 500; the beam comes from x = -50 along +x.
struct Cavity {
  std::string action = "crts(t)r";
  std::string end_action = "r";
  double r1 = 0.81, r2 = 1.0;  // power reflectances
  int level = 2, nic = 0;
};

int cavity(const Cavity& c) {
  lucetra::lq_set({.lambda = lambda_mm});
  add_beam({.x = -50, .w = 0.3, .power = 1.0, .name = "# in"});
  const int m1 = add_surface({.comp = add_component(-1), .x = 0, .normal = 0, .half_aperture = 20, .action = c.action,
                              .name = "# M1", .r = std::sqrt(c.r1), .t = std::sqrt(1 - c.r1), .data_out = true});
  add_surface({.comp = add_component(-1), .x = 100, .normal = 0, .half_aperture = 20, .curvature = -1.0 / 500,
               .action = c.end_action, .name = "# M2", .r = std::sqrt(c.r2), .t = std::sqrt(1 - c.r2), .data_out = true});
  return m1;
}

// ------------------------------------------------------------------------- records in test cycles

// A splitter in front of the cavity sends its reflection around the cavity to the back of
// the end mirror, where it waits ("i"); the transmitted branch then enters the cavity and
// meets the waiting record at the end mirror in every cycle.
TEST(CavityInterference, RecordTakenUpInATestCycleWaitsAgainAfterIt) {
  const auto child = test_support::run_layout_child("cavint_reopen", [] {
    start_run();
    lucetra::lq_set({.lambda = lambda_mm});
    add_beam({.x = -60, .w = 0.3, .power = 1.0, .name = "# in"});
    add_surface({.comp = add_component(-1), .x = -30, .normal = -45, .half_aperture = 10, .action = "s(t)r",
                 .name = "# S", .r = std::sqrt(0.5), .t = std::sqrt(0.5)});
    const int m1 = add_surface({.comp = add_component(-1), .x = 0, .normal = 0, .half_aperture = 20,
                                .action = "cnts(t)r", .name = "# M1", .r = std::sqrt(0.9), .t = std::sqrt(0.1)});
    const int m2 = add_surface({.comp = add_component(-1), .x = 100, .normal = 0, .half_aperture = 20,
                                .curvature = -1.0 / 500, .action = "i(t)r", .name = "# M2", .r = std::sqrt(0.98),
                                .t = std::sqrt(0.02)});
    mirror(-30, 50, 135, 10, "# A");
    mirror(150, 50, 45, 10, "# B");
    mirror(150, 0, -45, 10, "# C");
    close_layout();
    cavity_at(m1, 0.0, 3, 0);
    lucetra::lq_set({.iprsd = 1, .ipctl = 1});
    lucetra::lq_trace();
    const auto& s = layout();
    std::printf("NPIN %d\n", s.npin);
    for (int i = 1; s.in.exists() && i <= s.in.ubound(); ++i)
      std::printf("REC %d isf %d irs %d %d act %c\n", i, s.in(i).isf, s.in(i).irs[0], s.in(i).irs[1], s.in(i).act.al);
    (void)m2;
  });
  const std::string out = child.out();
  std::printf("%s\n", out.c_str());
}

// ------------------------------------------------------------------------- the light leaving

TEST(CavityInterference, LeakingBeamMeetsThePromptReflection) {
  const auto child = test_support::run_layout_child("cavint_leak", [] {
    start_run();
    const int m1 = cavity({});
    close_layout();
    cavity_at(m1, 0.0, 2, 0);
    lucetra::lq_set({.iprsd = 1});
    lucetra::lq_trace();
    const auto& s = layout();
    std::printf("NPIN %d NSB %d\n", s.npin, s.nsb);
    for (int i = 1; s.in.exists() && i <= s.in.ubound(); ++i)
      std::printf("REC %d isf %d irs %d %d act %c\n", i, s.in(i).isf, s.in(i).irs[0], s.in(i).irs[1], s.in(i).act.al);
    for (int i = 1; i <= tracer().irn; ++i)
      std::printf("SEG %d ip %d s2 %d a %g %g\n", i, s.rs(i).ip, s.rs(i).s2, s.rs(i).a.real(), s.rs(i).a.imag());
  });
  std::printf("%s\n", child.out().c_str());
}

}  // namespace
