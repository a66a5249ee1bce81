// Branches of traced layouts that leave a component after its line was written: the beam
// behind a transmitting mirror whose reflection was traced first, alone and in three
// cavities in a row, and the transmitted branch of a splitter at normal incidence. Each
// reaches the file from the node its component left for it, and no node gets a third line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/lucetra/export/finesse_fixtures.hpp"

namespace {

using namespace finesse_fixtures;

struct Case {
  const char* what;
  std::vector<std::string> layout;
  std::vector<std::string> walk;       // the walk's lines and the cav lines, without comments
};

TEST(FinesseBranches, BranchesLeaveByTheNodesTheirComponentsLeftForThem) {
  const std::vector<Case> cases = {
      {"behind a mirror whose reflection was traced first",
       {"b 0., 0., 0.3, p=1. # laser", "c cnts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=3 # M1",
        "c s(t)r, 200., 0., rd=10., rc=-500., r=0.9, t=0.1 # M2", "c d, 300., 0., rd=10. # D3"},
       {"s rs1 100.E-3 1. n0 n1f", "m sf1 900.E-3 100.E-3 0 n1f n1b", "s rs2 100.E-3 1. n1b n2f",
        "m sf2 900.E-3 100.E-3 0 n2f n2b", "attr sf2 Rcx 500.E-3 Rcy 500.E-3", "s rs4 100.E-3 1. n2b n3f",
        "m sf3 0 0 0 n3f dump", "cav cavity1 sf1 n1b sf2 n2f"}},
      // The light that M3 sends back to the back of M2 runs along the space M2 -> M3.
      {"three cavities in a row",
       {"b 0., 0., 0.3, p=1. # laser", "c cnts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=3 # M1",
        "c s(t)r, 200., 0., rd=10., rc=-500., r=0.9, t=0.1 # M2",
        "c s(t)r, 300., 0., rd=10., rc=-500., r=0.9, t=0.1 # M3",
        "c s(t)r, 400., 0., rd=10., rc=-500., r=0.9, t=0.1 # M4", "c d, 500., 0., rd=10. # D5"},
       {"s rs1 100.E-3 1. n0 n1f", "m sf1 900.E-3 100.E-3 0 n1f n1b", "s rs2 100.E-3 1. n1b n2f",
        "m sf2 900.E-3 100.E-3 0 n2f n2b", "attr sf2 Rcx 500.E-3 Rcy 500.E-3", "s rs4 100.E-3 1. n2b n3f",
        "m sf3 900.E-3 100.E-3 0 n3f n3b", "attr sf3 Rcx 500.E-3 Rcy 500.E-3", "s rs40 100.E-3 1. n3b n4f",
        "m sf4 900.E-3 100.E-3 0 n4f n4b", "attr sf4 Rcx 500.E-3 Rcy 500.E-3", "s rs42 100.E-3 1. n4b n5f",
        "m sf5 0 0 0 n5f dump", "cav cavity1 sf1 n1b sf2 n2f"}},
      // The reflection leaves through the frame; M is a splitter row, and the transmitted
      // branch leaves by the port its line reserved for "t" (arrival port + 2).
      {"splitter at normal incidence",
       {"b 0., 0., 0.3, p=1. # laser", "c s(t)r, 100., 0., rd=10., r=0.5, t=0.5 # M", "c d, 200., 0., rd=10. # D"},
       {"s rs1 100.E-3 1. n0 n1w", "bs sf1 500.E-3 500.E-3 0 0 n1w n1n n1e n1s", "s rs3 100.E-3 1. n1e n2f",
        "m sf2 0 0 0 n2f dump"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto child = run_layout_child("fb_branch_" + std::to_string(n++), [&c] {
      no_kat();
      lucetra::lq_init({.plot = 0, .units = "mm"});
      const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (e >= 0) ::dup2(e, 2);
      lucetra::input_c(c.layout);
      lucetra::lq_trace();
      checked_finesse_c({.file = "branch"});
      EXPECT_EQ(codes(walk_lines("branch.kat")), c.walk) << read_file("branch.kat");
    });
    (void)child;
  }
}

}  // namespace
