// Interference of two beams of one trace at a surface: the Michelson layout with its
// printed comparison and the summed amplitudes, the silent closes, the record count and
// the texts and numbers of the comparison on a hand-filled trace state.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <regex>
#include <string>

#include "lucetra/tracer/detail/interference.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace test_support::trace_fixture;
using test_support::require;
using cplx = std::complex<double>;

struct Arms {
  cplx rs = std::polar(std::sqrt(0.5), 0.3);  // splitter reflection
  cplx ts = std::polar(std::sqrt(0.5), 0.1);  // splitter transmission
  cplx r1 = std::polar(1.0, 0.5);             // end mirror of the reflected arm
  cplx r2 = std::polar(1.0, 1.2);             // end mirror of the transmitted arm
  std::string splitter = "[s(t)r]i(t)r";
};

// A splitter S at (100, 0) sends the beam up to M1 and, in the split branch, on to M2;
// both return to S, where the first to arrive waits ("i") and the second interferes
// with it; the joint beam runs down into the dump D.
void michelson(const Arms& a = {}) {
  start_run();
  add_beam({.power = 2.0, .name = "# beam"});
  const int c = add_component(-1);
  add_surface({.comp = c, .x = 100, .y = 0, .normal = -45, .half_aperture = 20, .action = a.splitter,
               .name = "# S", .r = a.rs, .t = a.ts});
  const int m1 = add_component(-1);
  add_surface({.comp = m1, .x = 100, .y = 100, .normal = 90, .action = "r", .name = "# M1", .r = a.r1});
  const int m2 = add_component(-1);
  add_surface({.comp = m2, .x = 230, .y = 0, .normal = 0, .action = "r", .name = "# M2", .r = a.r2});
  dump(100, -100, -90, 10, "# D", true);
  close_layout();
}

// The segment that ends on the dump.
int dump_segment() {
  const auto& s = layout();
  for (int i = 1; i <= tracer().irn; ++i)
    if (s.rs(i).s2 == 4) return i;
  return 0;
}

TEST(Interference, MichelsonPrintsTheComparisonAndAddsTheAmplitudes) {
  const Arms a;
  auto child = test_support::run_layout_child("michelson", [] {
    michelson();
    lucetra::lq_trace();
    const auto& s = layout();
    const int d = dump_segment();
    require(d > 0, "the joint beam reaches the dump");
    const Arms a;
    const cplx a1 = std::sqrt(2.0) * a.rs * a.r1 * a.ts, a2 = std::sqrt(2.0) * a.ts * a.r2 * a.rs;
    require(std::abs(s.rs(d).a - (a1 + a2)) < 1e-9, "the dump gets the sum of both amplitudes");
    require(s.npin == 0 && s.in(1).isf == 0, "the record is closed");
    require(s.in(1).irs[1] > 0, "the second segment is set");
  });
  const std::string out = child.out();
  const double want = (std::arg(a.ts * a.r2 * a.rs) - std::arg(a.rs * a.r1 * a.ts)) * 180 / std::numbers::pi;
  const std::regex line1(R"(\*\*\* Interference of ray segment (\d+)r with (\d+)t at surface 1\.  Phase difference: (\S+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, line1)) << out;
  EXPECT_NEAR(std::stod(m[3]), want, 1e-3 * std::abs(want)) << out;
  EXPECT_EQ(m[1], "5");
  EXPECT_EQ(m[2], "3");
  // Equal powers: a relative power just below 0; the arms meet at the same point along one line.
  const std::regex line2(R"(\*\*\* Deviations:  Rel\. power = *(\S+),  Position  = *(\S+),  Angle = *(\S+))");
  ASSERT_TRUE(std::regex_search(out, m, line2)) << out;
  EXPECT_LT(std::stod(m[1]), 0.0);
  EXPECT_GT(std::stod(m[1]), -1e-13);
  EXPECT_NEAR(std::stod(m[2]), 0.0, 1e-9);
  EXPECT_NEAR(std::stod(m[3]), 0.0, 1e-9);
  EXPECT_NE(out.find("***    Tang. plane:  Radius ="), std::string::npos) << out;
  EXPECT_NE(out.find("***    Sagi. plane:  Radius ="), std::string::npos) << out;
}

TEST(Interference, EqualBeamsGiveTwicePowerTimesOnePlusCosine) {
  struct Case {
    double phase2;                     // phase of the second end mirror
    double want;                       // power at the dump of input power 2
  };
  for (const Case c : {Case{0.0, 2.0}, Case{std::numbers::pi, 0.0}, Case{std::numbers::pi / 3, 1.5}}) {
    SCOPED_TRACE(c.phase2);
    test_support::run_layout_child("michelson_power", [c] {
      Arms a;
      a.rs = a.ts = std::sqrt(0.5);
      a.r1 = 1.0;
      a.r2 = std::polar(1.0, c.phase2);
      michelson(a);
      lucetra::lq_trace();
      const int d = dump_segment();
      require(d > 0, "the joint beam reaches the dump");
      // Each arm brings half of half the power: 2 P (1 + cos dphi) with P = 0.5.
      require(std::abs(std::norm(layout().rs(d).a) - c.want) < 1e-9,
              "power " + std::to_string(std::norm(layout().rs(d).a)));
    });
  }
}

}  // namespace
