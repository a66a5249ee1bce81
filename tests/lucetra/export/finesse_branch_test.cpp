// Branches of traced layouts that leave a component after its line was written: the beam
// behind a transmitting mirror whose reflection was traced first, alone and in three
// cavities in a row, and the transmitted branch of a splitter at normal incidence. Each
// reaches the file from the node its component left for it, and no node gets a third line.
// Also the file check against the trace that every export of the FINESSE tests goes through.
#include <gtest/gtest.h>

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
      read_trace_export(c.layout, "branch");
      EXPECT_EQ(codes(walk_lines("branch.kat")), c.walk) << read_file("branch.kat");
    });
    (void)child;
  }
}

// The file check that every export of these tests goes through: what it takes as placed
// and as an open node where light leaves, and what it finds.
TEST(FinesseFileCheck, NodesAndSegmentsAgainstTheTrace) {
  using kat_check::TracedSegment;
  const std::string head = "l i1 1 0 n0\ns rs1 0.1 1 n0 n1f\nm sf1 0.9 0.1 0 n1f n1b\n";
  struct Check {
    const char* what;
    std::string model;                 // lines after the laser, the first space and mirror 1
    std::vector<TracedSegment> more;   // segments after segment 1 (laser -> surface 1)
    const char* finds;                 // a problem the check reports; "" for none
    kat_check::NotInFile missing{};    // what the export's warning named
  };
  std::vector<TracedSegment> arm;      // six transmissions in a row from surface 1 on, none in the file
  for (int m = 2; m <= 7; ++m) arm.push_back({.m = m, .parent = m - 1, .start = m - 1, .end = m, .act = 't'});
  const std::vector<Check> checks = {
      {"a transmission with its own space", "s rs2 0.1 1 n1b n2f\nm sf2 0 0 0 n2f dump\n",
       {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}}, ""},
      {"a reflection back along the space of the way in", "m sf2 0 0 0 n2f dump\ns rs2 0.1 1 n1b n2f\n",
       {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}, {.m = 3, .parent = 2, .start = 2, .end = 1, .act = 'r'}},
       ""},
      {"a transmission through the frame", "", {{.m = 2, .parent = 1, .start = 1, .end = -3, .act = 't'}}, ""},
      {"two segments spanned across a transparent surface", "s rs3 0.2 1 n1b n3f\nm sf3 0 0 0 n3f dump\n",
       {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't', .transparent = true},
        {.m = 3, .parent = 2, .start = 2, .end = 3, .act = 'n'}},
       ""},
      {"a lost transmission", "", {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}},
       "segment 2 (surface 1 -> 2) has no place in the file"},
      {"an open back node that a transmission leaves", "", {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}},
       "node n1b used once, but light goes on there"},
      {"an open front node", "s rs2 0.1 1 n1b n2f\nm sf2 0.9 0.1 0 n2f n2b\nm sf3 0 0 0 n3f dump\n",
       {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}}, "node n3f used once"},
      {"a lost transmission that the warning names", "", {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}}, "",
       {.named = {2}}},
      {"a warning that names another segment", "", {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}},
       "segment 2 (surface 1 -> 2) has no place in the file", {.named = {3}}},
      {"a warning where nothing is missing", "s rs2 0.1 1 n1b n2f\nm sf2 0 0 0 n2f dump\n",
       {{.m = 2, .parent = 1, .start = 1, .end = 2, .act = 't'}},
       "the warning counts 1 segments not in the file, the file lacks 0", {.named = {}, .more = 1}},
      {"five named and one counted", "", arm, "", {.named = {2, 3, 4, 5, 6}, .more = 1}},
      {"five named and none counted", "", arm, "segment 7 (surface 6 -> 7) has no place in the file",
       {.named = {2, 3, 4, 5, 6}}},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    std::vector<TracedSegment> segs{{.m = 1, .parent = 0, .start = 0, .end = 1, .act = 'n'}};
    segs.insert(segs.end(), c.more.begin(), c.more.end());
    std::string found;
    for (const auto& p : kat_check::trace_problems(head + c.model, segs, c.missing)) found += p + "\n";
    if (std::string(c.finds).empty())
      EXPECT_EQ(found, "");
    else
      EXPECT_NE(found.find(c.finds), std::string::npos) << found;
  }
  // The warning as the export gives it, read back.
  const auto named = kat_check::not_in_file(
      " *** WARNING from LQ_FINESSE:\n     Ray segments 4, 5, 6, 7, 8 (and 3 more) in range are not in the FINESSE file!\n");
  EXPECT_EQ(named.named, (std::vector<int>{4, 5, 6, 7, 8}));
  EXPECT_EQ(named.more, 3);
  EXPECT_TRUE(kat_check::not_in_file("No path to FINESSE executable 'kat'!\n").named.empty());
  // A third line on a node is the syntax check's.
  const auto third = kat_check::problems(head + "s rs2 0.1 1 n1b n2f\ns rs3 0.1 1 n1b n3f\n");
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(third.back(), "node n1b joined 3 times");
}

}  // namespace
