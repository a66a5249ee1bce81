// The FINESSE file of a beam that the reader and the tracer produced, not hand-built stores:
// a chain of two transmitting surfaces to a dump, and a splitter whose reflected branch is
// traced after the transmitted one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/lucetra/export/finesse_fixtures.hpp"

namespace {

using namespace finesse_fixtures;

TEST(FinesseTraced, ChainReadAndTraced) {
  run_layout_child("ft_chain", [] {
    no_kat();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{
        "b 0., 0., 1.e-3, p=2. # laser",
        "c t, 100., 0., rd=10., t=1. # M1",
        "c t, 200., 0., rd=10., r=0.01, t=0.99 # M2",
        "c d, 300., 0., rd=10. # D3",
    });
    lucetra::lq_trace();
    checked_finesse_c({.file = "chain"});
    const std::vector<std::string> want = {
        "s rs1 100.E-3 1. n0 n1f", "m sf1 0 1.E0 0 n1f n1b",          "s rs2 100.E-3 1. n1b n2f",
        "m sf2 10.E-3 990.E-3 0 n2f n2b", "s rs3 100.E-3 1. n2b n3f", "m sf3 0 0 0 n3f dump"};
    EXPECT_EQ(codes(walk_lines("chain.kat")), want);
    EXPECT_EQ(code(file_lines("chain.kat")[3]), "l i1 2.E0 0 n0");
    expect_valid_kat("chain.kat");
  }, 0, "No path to FINESSE executable 'kat'!");
}

TEST(FinesseTraced, SplitterWithBothContinuations) {
  run_layout_child("ft_splitter", [] {
    no_kat();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{
        "b 0., 0., 1.e-3 # laser",
        "c s(r)t, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
        "c d, 200., 0., rd=10. # DT",
        "c d, 100., 100., rd=10., ag=-90. # DR",
    });
    lucetra::lq_trace();
    checked_finesse_c({.file = "split"});
    // Reached first on side 1: the transmitted continuation leaves by "e", the reflected
    // branch, picked up later, by "n".
    const std::vector<std::string> want = {"s rs1 100.E-3 1. n0 n1w", "bs sf1 500.E-3 500.E-3 0 45.E0 n1w n1n n1e n1s",
                                           "s rs2 100.E-3 1. n1e n2f", "m sf2 0 0 0 n2f dump",
                                           "s rs3 100.E-3 1. n1n n3f", "m sf3 0 0 0 n3f dump"};
    EXPECT_EQ(codes(walk_lines("split.kat")), want) << read_file("split.kat");
    expect_valid_kat("split.kat");
  }, 0, "No path to FINESSE executable 'kat'!");
}

}  // namespace

namespace {

// Files opened and closed again reuse their units: a process can export again and again.
TEST(FinesseTraced, ManyExportsInOneProcess) {
  run_layout_child("ft_many", [] {
    no_kat();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{"b 0., 0., 1.e-3", "c d, 100., 0., rd=10. # D"});
    lucetra::lq_trace();
    for (int i = 0; i < 150; ++i) {
      checked_finesse_c({.file = "many"});
      lucetra::lq_vq({.plot = 0, .file = "many"});
    }
    expect_valid_kat("many.kat");
  }, 0, "(No path to FINESSE executable 'kat'!(.|\n)*){150}");
}

}  // namespace
