// Interference of two beams of one trace at a surface: the Michelson layout with its
// printed comparison and the summed amplitudes, the silent closes, the record count and
// the texts and numbers of the comparison on a hand-filled trace state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <array>
#include <complex>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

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
  EXPECT_EQ(m[1].str(), "5");
  EXPECT_EQ(m[2].str(), "3");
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

TEST(Interference, StoredPassThroughClosesTheRecordSilently) {
  for (const char* splitter : {"[s(t)r]i(n)r", "[s(t)r]i(t)n"}) {
    SCOPED_TRACE(splitter);
    auto child = test_support::run_layout_child("interference_silent", [splitter] {
      Arms a;
      a.splitter = splitter;
      michelson(a);
      lucetra::lq_trace();
      const auto& s = layout();
      require(s.npin == 0 && s.in(1).isf == 0, "the record is closed");
      require(s.in(1).irs[1] == 0, "its second segment stays unset");
      // The arriving beam goes on alone: reflected (or passed) with its own amplitude only.
      const int d = dump_segment();
      const bool reflected = std::string(splitter).back() == 'r';
      const cplx own = std::sqrt(2.0) * a.ts * a.r2 * (reflected ? a.rs : cplx(1.0));
      if (reflected) {
        require(d > 0, "the arriving beam reaches the dump");
        require(std::abs(s.rs(d).a - own) < 1e-9, "its own amplitude");
      }
    });
    EXPECT_EQ(child.out().find("*** Interference"), std::string::npos) << child.out();
  }
}

TEST(Interference, WithoutPrintingTheAmplitudesAreStillAdded) {
  double power[2] = {};
  for (int ipind : {0, 1}) {
    auto child = test_support::run_layout_child("interference_ipind", [ipind] {
      michelson();
      layout().ipind = ipind;
      lucetra::lq_trace();
      const int d = dump_segment();
      require(d > 0, "the joint beam reaches the dump");
      std::printf("POWER %.12f\n", std::norm(layout().rs(d).a));
    });
    const std::string out = child.out();
    EXPECT_EQ(out.find("*** Interference") == std::string::npos, ipind == 0) << out;
    const std::size_t at = out.find("POWER ");
    ASSERT_NE(at, std::string::npos) << out;
    power[ipind] = std::stod(out.substr(at + 6));
  }
  EXPECT_NEAR(power[0], power[1], 1e-12);
  EXPECT_GT(power[0], 0.1);
}

TEST(Interference, ThermalPrePassLeavesTheRecordsToTheRealTrace) {
  // The pre-pass meets and closes the record itself; the real trace finds the records
  // as they were before it and interferes once.
  auto child = test_support::run_layout_child("interference_prepass", [] {
    michelson();
    layout().tlt_ = 1;
    lucetra::lq_trace();
    layout().tlt_ = 0;
    const int d = dump_segment();
    require(d > 0, "the joint beam reaches the dump");
    const Arms a;
    const cplx a1 = std::sqrt(2.0) * a.rs * a.r1 * a.ts, a2 = std::sqrt(2.0) * a.ts * a.r2 * a.rs;
    require(std::abs(layout().rs(d).a - (a1 + a2)) < 1e-9, "the sum of both amplitudes");
    require(layout().npin == 0, "closed");
  });
  const std::string out = child.out();
  const std::size_t first = out.find("*** Interference");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("*** Interference", first + 1), std::string::npos) << out;
}

TEST(Interference, RecordLeftOpenByThePrePassIsNotMetByTheRealTrace) {
  auto child = test_support::run_layout_child("interference_prepass_open", [] {
    Arms a;
    a.splitter = "i(t)";
    michelson(a);
    layout().tlt_ = 1;
    lucetra::lq_trace();
    layout().tlt_ = 0;
    const auto& s = layout();
    require(s.npin == 1 && s.in(1).isf == 1 && s.in(1).irs == std::array<int, 2>{1, 0}, "one record waits");
    for (int i = 2; i <= s.mnin; ++i) require(s.in(i).isf == 0, "no other record open");
  });
  EXPECT_EQ(child.out().find("*** Interference"), std::string::npos) << child.out();
}

// A flat mirror at the origin facing +x, a first segment arriving on it and a second
// beam's outgoing segment irn filled by hand, with one open record waiting there.
struct HandState {
  double first_phase, second_phase;    // degrees: first incoming amplitude (mirror r = 1), second outgoing
  double first_in_dir, second_out_dir; // degrees
  double p1, p2;                       // powers
};

lucetra::detail::trace_state hand_state(const HandState& h) {
  start_run();
  mirror(0, 0, 0, 10, "# M");
  close_layout();
  auto& s = layout();
  auto& ts = tracer();
  s.rs = lucetra::alloc_rs(s.rs);
  s.in = lucetra::alloc_in(s.in);
  s.in = lucetra::alloc_in(s.in);
  ts.kh = std::numbers::pi / s.lambda_;
  ts.iprt = 1;
  for (int i : {1, 2}) {
    auto& r = s.rs(i);
    r.s2 = 1, r.cp = 0;
    r.w2 = {1.0, 1.0}, r.c2 = {0.0, 0.0}, r.z2 = {0.0, 0.0}, r.z0 = {1.0, 1.0};
  }
  s.rs(1).a = std::polar(std::sqrt(h.p1), radians(h.first_phase));
  s.rs(1).ag = radians(h.first_in_dir);
  s.rs(1).rd = 0.5, s.rs(2).rd = 0.25;
  ts.irn = 3;
  s.rs(3) = s.rs(2);
  s.rs(3).a = std::polar(std::sqrt(h.p2), radians(h.second_phase));
  s.rs(3).ag = radians(h.second_out_dir);
  s.rs(3).w1 = {1.0, 1.0}, s.rs(3).c1 = {0.0, 0.0};
  s.npin = 1;
  auto& rec = s.in(1);
  rec.irs = {1, 0};
  rec.isf = 1;
  rec.act = {'r', 0, 0};
  rec.gp = {0.1, 0.2, 0.3, 0.4};
  lucetra::detail::trace_state t;
  t.ir = 2;
  t.isf = 1;
  t.ipend = 1;
  t.irst = 1;
  t.act = {'r', 0, 0};
  return t;
}

TEST(Interference, ComparisonOnAHandFilledState) {
  struct Case {
    HandState h;
    const char* phase;                 // printed phase difference
    const char* rel;                   // printed relative power
    const char* angle;                 // printed angle deviation
  };
  const Case cases[] = {
      // Arguments 170 and -170 degrees: the difference stays unreduced.
      {{170, -170, 10, -170, 1, 1}, "-340.0E+0", "-2.331E-15", "20.00E+0"},
      // Directions 170 (first) and -170 (second): an angle deviation of 20.
      {{0, 90, 10, -170, 1, 4}, "90.00E+0", "3.000E+0", "20.00E+0"},
      // One beam without power: its partner's power over the threshold, minus 1.
      {{0, 0, 10, 170, 1e-14, 0}, "0.000E+0", "3.504E+0", "0.000E+0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    auto child = test_support::run_layout_child("interference_hand", [&c] {
      auto t = hand_state(c.h);
      lucetra::detail::interfere(t, "r   ");
      const auto& s = layout();
      require(s.npin == 0 && s.in(1).isf == 0 && s.in(1).irs[1] == 2, "closed, with its second segment");
      require(t.ir == 1, "the joint beam is the child of the first segment");
      require(t.gp1[0] == 0.1 && t.gp1[1] == 0.2 && t.gp2[0] == 0.3 && t.gsum[1] == 0.4, "the first beam's Gouy sums");
      const cplx first = std::polar(std::sqrt(c.h.p1), radians(c.h.first_phase));
      const cplx second = std::polar(std::sqrt(c.h.p2), radians(c.h.second_phase));
      require(std::abs(s.rs(3).a - (first + second)) < 1e-12, "the amplitudes are added");
    });
    const std::string out = child.out();
    EXPECT_NE(out.find("*** Interference of ray segment 2r with 1r at surface 1.  Phase difference: " +
                       std::string(c.phase) + "\n"),
              std::string::npos)
        << out;
    const std::regex line2(R"(Rel\. power = *(\S+),  Position  = *(\S+),  Angle = *(\S+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, line2)) << out;
    EXPECT_EQ(m[1].str(), c.rel);
    EXPECT_EQ(m[2].str(), "250.0E-3");
    EXPECT_EQ(m[3].str(), c.angle);
  }
}

// Beams 20 degrees apart: the warning, but not during a cavity's test cycle, whose final
// cycle meets the same interference again.
TEST(Interference, NoOverlapWarningDuringACavityTestCycle) {
  for (const int cstate : {0, 2, 4}) {
    SCOPED_TRACE(cstate);
    auto child = test_support::run_layout_child("interference_apart_cstate" + std::to_string(cstate), [cstate] {
      std::fflush(stderr);
      const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (e >= 0) ::dup2(e, 2);
      auto t = hand_state({0, 0, 10, -170, 1, 1});
      t.cstate = cstate;
      lucetra::detail::interfere(t, "r   ");
    });
    const bool warned = child.file("err.txt").find("Ray segments 2 and 1 interfere at surface 1 at an angle of "
                                                   "20.00E+0: the beams do not overlap, so their sum is not "
                                                   "physical!\n") != std::string::npos;
    EXPECT_EQ(warned, cstate != 2) << child.file("err.txt");
  }
}

TEST(Interference, BothBeamsWithoutPowerIsAnErrorAndTheComparisonGoesOn) {
  auto child = test_support::run_layout_child(
      "interference_no_power",
      [] {
        auto t = hand_state({0, 0, 10, 170, 0, 0});
        lucetra::detail::interfere(t, "r   ");
        require(t.istop == 0, "nothing is stopped");
      },
      0, "Both interfering beams have no power!");
  const std::string out = child.out();
  EXPECT_NE(out.find("*** Deviations:"), std::string::npos) << out;
}

TEST(Interference, ClosingLowersTheRecordCount) {
  test_support::run_layout_child("interference_npin", [] {
    auto t = hand_state({0, 0, 10, 170, 1, 1});
    auto& s = layout();
    s.in = lucetra::alloc_in(s.in);
    // Records 1 .. 3: 1 open elsewhere, 2 closed, 3 the one taken up here.
    s.in(3) = s.in(1);
    s.in(1).isf = 7;
    s.in(2).isf = 0;
    s.npin = 3;
    t.ipend = 3;
    t.act = {'n', 0, 0};
    lucetra::detail::interfere(t, "n   ");
    require(s.in(3).isf == 0 && s.npin == 1, "npin falls to the highest record in use");
    // During a test cycle the record is closed provisionally and still counts.
    s.in(3).isf = 1;
    s.npin = 3;
    t.cstate = 2;
    lucetra::detail::interfere(t, "n   ");
    require(s.in(3).isf == -1 && s.npin == 3, "negated, and npin stays at it");
    // The last record in use closed: none left.
    s.in(1).isf = 0, s.in(3).isf = 1;
    t.cstate = 0;
    lucetra::detail::interfere(t, "n   ");
    require(s.npin == 0, "none in use");
  });
}

TEST(Interference, ActionTexts) {
  using lucetra::detail::action_text;
  struct Case {
    lucetra::action_code a;
    bool order, index;
    const char* want;
  };
  const Case cases[] = {
      {{'t', 0, 0}, true, true, "t+0 "},  {{'r', -1, 2}, true, true, "r-12"}, {{'r', 12, 3}, true, true, "r**3"},
      {{'r', 1, 12}, true, true, "r+1*"}, {{'r', 3, 2}, false, false, "r   "}, {{'t', -1, 1}, true, false, "t-1 "},
  };
  for (const Case& c : cases) EXPECT_EQ(action_text(c.a, c.order, c.index), c.want);
}

TEST(Interference, StoredIndexZeroRendersTheLetterAlone) {
  auto child = test_support::run_layout_child("interference_stored_text", [] {
    auto t = hand_state({0, 0, 10, 170, 1, 1});
    lucetra::detail::interfere(t, "r+12");
  });
  EXPECT_NE(child.out().find("ray segment 2r+12 with 1r at surface 1."), std::string::npos) << child.out();
}

// A Michelson whose split is not protected: the resumed branch at the splitter meets the
// returning beam of the other arm 90 degrees away, and their sum (more power than the input)
// gets a warning. Beams that return within their far-field angles are added silently; a tilt
// of the end mirror MX by 0.05 degrees (0.1 between the beams) exceeds the far-field angle of
// the beam (0.3 mm waist at 1.064 um: 0.065 degrees), a tilt of 0.02 does not.
TEST(Interference, BeamsThatDoNotOverlapWarnThatTheSumIsNotPhysical) {
  struct Case {
    std::string what, splitter, mx_angle;
    std::string warning;               // empty: none
    bool prepass = false;              // with the thermal pre-pass, which meets the interference too
  };
  const std::vector<Case> cases = {
      {"unprotected_split", "s(t)ri(tr)s(t)r", "180.",
       "Ray segments 2 and 4 interfere at surface 2 at an angle of 90.00E+0: the beams do not overlap, so their sum "
       "is not physical!"},
      {"unprotected_split_prepass", "s(t)ri(tr)s(t)r", "180.",
       "Ray segments 2 and 4 interfere at surface 2 at an angle of 90.00E+0: the beams do not overlap, so their sum "
       "is not physical!",
       true},
      {"protected_split", "[s(t)r]i(t)r", "180.", ""},
      {"within_far_field", "[s(t)r]i(t)r", "180.02", ""},
      {"beyond_far_field", "[s(t)r]i(t)r", "180.05",
       "Ray segments 6 and 4 interfere at surface 2 at an angle of -100.0E-3: the beams do not overlap, so their sum "
       "is not physical!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto child = test_support::run_layout_child("interference_apart_" + k.what, [&k] {
      std::fflush(stderr);
      const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (e >= 0) ::dup2(e, 2);
      start_run();
      lucetra::input_c(std::vector<std::string>{
          "b -50., 0., 0.3, p=1. # in",
          "c nd, -30., 0., rd=10., ag=0. # DI >",
          "c " + k.splitter + ", 0., 0., rd=10., ag=135., r=0.3, t=0.7 # BS",
          "c r, 0., 100., rd=10., ag=-90., r=1.<200. # MY",
          "c r, 100., 0., rd=10., ag=" + k.mx_angle + ", r=1. # MX",
          "c d, 0., -60., rd=10., ag=90. # DO >",
      });
      if (k.prepass) layout().tlt_ = 1;
      lucetra::lq_trace();
      layout().tlt_ = 0;
    });
    const std::string out = child.out(), err = child.file("err.txt");
    ASSERT_NE(out.find("*** Interference of ray segment "), std::string::npos) << out;
    if (k.splitter == cases[0].splitter) {
      EXPECT_NE(out.find("Angle =  90.00E+0\n"), std::string::npos) << out;
      EXPECT_NE(out.find(" 1.172E+0 # DO"), std::string::npos) << out;  // more than the 1 W that entered
    }
    // Once, from the real trace.
    const std::size_t at = err.find("do not overlap");
    EXPECT_EQ(at != std::string::npos && err.find("do not overlap", at + 1) != std::string::npos, false) << err;
    if (k.warning.empty())
      EXPECT_EQ(at, std::string::npos) << err;
    else
      EXPECT_NE(err.find(" *** WARNING from LQ_TRACE:\n     " + k.warning + "\n"), std::string::npos) << err;
  }
}

}  // namespace
