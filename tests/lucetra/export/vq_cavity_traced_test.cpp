// Vorquel programs of layouts that the reader read and the tracer traced: a split beam, a
// two-mirror cavity and a Michelson whose arms interfere at the splitter. Each program
// passes the line checker and, where gfortran is installed, a syntax check against
// stand-in modules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/lucetra/export/vq_fixtures.hpp"

namespace {

using namespace vq_fixtures;

struct Case {
  const char* name;
  std::vector<std::string> layout;
  std::vector<std::string> wanted;     // texts the program holds
  std::vector<std::string> absent{};   // texts it must not hold
};

// Reads, traces and exports the layout in a child; returns the program's text.
std::string export_layout(const Case& c, std::string& file) {
  const auto child = run_layout_child(c.name, [&c] {
    no_vqcr();
    const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (e >= 0) ::dup2(e, 2);
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(c.layout);
    lucetra::lq_trace();
    export_vq({.file = "traced"});
  });
  file = child.dir + "/traced.f90";
  return test_support::read_file(file);
}

TEST(VqCavityTraced, SplitCavityAndInterferenceReadAndTraced) {
  const std::vector<Case> cases = {
      {"vq_traced_split",
       {"b 0., 0., 0.3 # laser", "c s(r)t, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
        "c d, 200., 0., rd=10. # DT", "c d, 100., 100., rd=10., ag=-90. # DR"},
       {"psi(2)=psi(1)", "!  Continue at # BS:", "call vq_reflect(psi(2),surf,'f',1.570796E0)",
        "propagate rs3: # BS -> # DR"}},
      {"vq_cavity",
       {"b 0., 0., 0.3, p=1. # laser", "c c(r)ts(t)r, 100., 0., rd=10., r=0.9, t=0.1, dtu=0.25, mct=3 # M1",
        "c r, 200., 0., rd=10., rc=-500., r=1. # M2"},
       {"psi_x(1)=psi(1)            ! save field impinging on cav. 1 entrance surface",
        "psi_x(2)=psi(1)            ! save field entering cavity 1", "do irt1=1,nrt(1)", ",'c',phoff=1.570796E0)",
        "pwc(:,irt1,1)=", "end do"}},
      // Level 1 evaluates the cavity but does not hold it on resonance: no mode letter.
      {"vq_cavity_level1",
       {"b 0., 0., 0.3, p=1. # laser", "c c(r)ts(t)r, 100., 0., rd=10., r=0.9, t=0.1, dtu=0.25, mct=1 # M1",
        "c r, 200., 0., rd=10., rc=-500., r=1. # M2"},
       {"call vq_interfere(psi_x(2),psi(1),psi(1))", "do irt1=1,nrt(1)"},
       {",'c'", "phoff"}},
      {"vq_michelson",
       {"b 0., 0., 0.3, p=2. # beam", "c [s(t)r]i(t)r, 100., 0., rd=20., ag=135., r=0.5, t=0.5 # S",
        "c r, 100., 100., rd=10., ag=-90., r=1. # M1", "c r, 230., 0., rd=10., ag=180., r=1. # M2",
        "c d, 100., -100., rd=10., ag=90. # D"},
       {"psi_x(1)=psi(1)            ! save first field interfering at # S",
        "psi_x(2)=psi(2)            ! save second field interfering at # S",
        "call vq_interfere(psi(1),psi(2),psi(1))    ! interference...", "! ...of rs3t with rs5r",
        "call vq_propagate(psi(1),1.E2)     ! propagate rs6: # S -> # D"},
       {"psi_x(1),psi_x(2)"}},
  };
  const bool gfortran = have_gfortran();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    const std::string text = export_layout(c, file);
    for (const auto& w : c.wanted) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
    for (const auto& w : c.absent) EXPECT_EQ(text.find(w), std::string::npos) << w << "\n" << text;
    ASSERT_FALSE(text.empty()) << file;
    expect_valid(file);
    if (gfortran) expect_compiles(file);
  }
  if (!gfortran) GTEST_SKIP() << "gfortran not found: the syntax check was skipped";
}

// Level 0: the beam goes once around, and the light returning to the entrance mirror closes
// the interference that the cavity start registered there. The loop body and the exit follow
// the rows of the two-mirror cavity: entrance lines, loop, exit through the impinging field.
TEST(VqCavityTraced, EntranceInterferenceClosedByTheReturningBeam) {
  std::string file;
  const std::string text = export_layout(
      {"vq_cavity_rows",
       {"b 0., 0., 0.3, p=1. # laser", "c c(r)ts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=0 # M1",
        "c r, 200., 0., rd=10., rc=-500., r=1. # M2"},
       {}},
      file);
  const std::vector<std::string> want = {
      "    call vq_propagate(psi(1),1.E2)",
      "    psi_x(1)=psi(1)",
      "    call su_surf('tf',0.E0,9.E-1,1.E-1,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)",
      "    call vq_transmit(psi(1),surf,'f',0.E0)",
      "    psi_x(2)=psi(1)",
      "    call vq_setup(psi(1),1.E0)",
      "    do irt1=1,nrt(1)",
      "      call su_surf('rf',0.E0,9.E-1,1.E-1,1.E0,  &",
      "                   1.E0,1.E1,0.E0,0.E0)",
      "      call vq_reflect(psi(1),surf,'f',1.570796E0)",
      "      call vq_interfere(psi_x(2),psi(1),psi(1))",
      "",
      "      pwc(:,irt1,1)=(/real(irt1),vq_power(psi(1))/)",
      "      call vq_propagate(psi(1),1.E2)",
      "      call su_surf('rf',-2.E-3,1.E0,0.E0,1.E0,  &",
      "                   1.E0,1.E1,0.E0,0.E0)",
      "      call vq_reflect(psi(1),surf,'f',1.570796E0)",
      "      call vq_propagate(psi(1),1.E2)",
      "    end do",
      "    call su_surf('rf',0.E0,9.E-1,1.E-1,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)",
      "    call vq_reflect(psi_x(1),surf,'f',1.570796E0)",
      "    call su_surf('tf',0.E0,9.E-1,1.E-1,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)",
      "    call vq_transmit(psi(1),surf,'f',0.E0)",
      "    call vq_interfere(psi_x(1),psi(1),psi(1))",
      "",
      "!",
      "!  Continue at # M1:",
  };
  EXPECT_EQ(codes(body(file)), want) << text;
  // Level 0 evaluates nothing: the count is raised to the one round trip the trace made.
  EXPECT_NE(text.find("    nrt(1)=1                           ! number of round trips in cavity 1"), std::string::npos)
      << text;
  EXPECT_NE(text.find("! ...of rs3r with rs1t"), std::string::npos) << text;
  EXPECT_NE(text.find("! ...of rs1r with rs3t"), std::string::npos) << text;
  expect_valid(file);
  if (have_gfortran()) expect_compiles(file);
}

// Round-trip gain: cavity 1 (M1 to M2) holds the coupled cavity 2 (M2 to M3) in its round
// trip and has a round-trip factor above 1, so no finesse of use. Its loop still runs
// once, and the raised count is told; cavity 2's count is its own.
TEST(VqCavityTraced, RoundTripCountOfACavityWithGain) {
  std::string file;
  const std::string text = export_layout(
      {"vq_cavity_gain",
       {"b 0., 0., 0.3, p=1. # laser", "c cnts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=3 # M1",
        "c cnts(t)r, 150., 0., rd=10., r=0.9, t=0.1, mct=3 # M2", "c r, 250., 0., rd=10., rc=-500., r=1. # M3"},
       {}},
      file);
  const std::string err = test_support::read_file(file.substr(0, file.rfind('/')) + "/err.txt");
  EXPECT_NE(text.find("    nrt(1)=1                           ! number of round trips in cavity 1"), std::string::npos)
      << text;
  EXPECT_NE(text.find("    nrt(2)=120                         ! number of round trips in cavity 2"), std::string::npos)
      << text;
  EXPECT_NE(err.find("Number of round trips in cavity #1 raised to 1!"), std::string::npos) << err;
  EXPECT_EQ(err.find("Number of round trips in cavity #2"), std::string::npos) << err;
  expect_valid(file);
  if (have_gfortran()) expect_compiles(file);
}

}  // namespace
