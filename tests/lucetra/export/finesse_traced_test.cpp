// The FINESSE file of a beam that the reader and the tracer produced, not hand-built stores:
// a chain of two transmitting surfaces to a dump, and a splitter whose reflected branch is
// traced after the transmitted one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

namespace {

const std::vector<std::string> michelson{
    "b 0., 0., 0.3, p=1. # laser", "c s(r)trt, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
    "c r, 200., 0., rd=10., rc=-300., r=1. # EX", "c r, 100., 100., rd=10., ag=90., rc=-300., r=1. # EY",
    "c dd, 100., -100., rd=10., ag=-90. # PD"};

// A range that starts mid-path: segments whose chain the walk cannot pick up again have no
// line, as before, and the warning names them, five at most, so that the model is known
// to be partial. The whole path needs no warning.
TEST(FinesseTraced, SegmentsLeftOutOfARangeAreNamed) {
  // A splitter whose reflected arm passes six windows before its dump: seven segments
  // behind the splitter when the range starts after it.
  std::vector<std::string> windows{"b 0., 0., 0.3, p=1. # laser",
                                   "c s(r)t, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
                                   "c d, 200., 0., rd=10. # D1"};
  for (int k = 1; k <= 6; ++k)
    windows.push_back("c t, 100., " + std::to_string(20 * k) + "., rd=10., ag=90., t=1. # W" + std::to_string(k));
  windows.push_back("c d, 100., 140., rd=10., ag=90. # D2");
  struct Case {
    const char* what;
    std::vector<std::string> layout;
    lucetra::FinesseArgs args;
    std::vector<std::string> walk;     // the walk's lines, without comments
    const char* warning;               // "" for none
  };
  const std::vector<Case> cases{
      {"the Michelson from the beam splitter on",
       michelson,
       {.rs1 = 2, .rs2 = 5},
       {"s rs2 100.E-3 1. n1 n2f", "m sf2 1.E0 0 0 n2f dump", "attr sf2 Rcx 300.E-3 Rcy 300.E-3"},
       "Ray segments 4, 5 in range are not in the FINESSE file!"},
      {"the whole Michelson", michelson, {}, {}, ""},
      {"more than five left out", windows, {.rs1 = 2}, {"s rs2 100.E-3 1. n1 n2f", "m sf2 0 0 0 n2f dump"},
       "Ray segments 3, 4, 5, 6, 7 (and 2 more) in range are not in the FINESSE file!"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto child = run_layout_child("ft_left_out_" + std::to_string(++n), [&c] {
      lucetra::FinesseArgs a = c.args;
      a.file = "range";
      no_kat();
      lucetra::lq_init({.plot = 0, .units = "mm"});
      const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (e >= 0) ::dup2(e, 2);
      lucetra::input_c(c.layout);
      lucetra::lq_trace();
      checked_finesse_c(a);
      if (!c.walk.empty()) {
        EXPECT_EQ(codes(walk_lines("range.kat")), c.walk) << read_file("range.kat");
      }
    });
    const std::string err = child.file("err.txt");
    if (std::string(c.warning).empty())
      EXPECT_EQ(err.find("in range are not in the FINESSE file"), std::string::npos) << err;
    else
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
  }
}

// The layouts on which the Vorquel program went wrong are checked here as FINESSE files: a
// grating refused with no file, and the interference whose first segment comes later
// placed whole.
TEST(FinesseTraced, GratingAndLateInterference) {
  run_layout_child("ft_grating", [] {
    read_trace_export({"b 0., 0., 0.3, p=1. # laser", "c r-1, 100., 0., rd=10., ag=150., gf=600., r-1=0.9 # G",
                       "c d, 100., 100., rd=10., ag=90. # D"},
                      "grating");
    EXPECT_FALSE(fs::exists("grating.kat"));
    EXPECT_NE(read_file("err.txt").find("(Surface 1 'G'.)  Creation of FINESSE file skipped."), std::string::npos);
  });
  run_layout_child("ft_late_interference", [] {
    read_trace_export({"b 0., 0., 0.3, p=1. # laser", "c s(r)ti(r)t, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
                       "c r, 200., 0., rd=10., r=1. # EX", "c d, 100., -100., rd=10., ag=-90. # PD"},
                      "late");
    EXPECT_TRUE(fs::exists("late.kat"));
    EXPECT_EQ(read_file("err.txt").find("in range are not in the FINESSE file"), std::string::npos);
  });
}

}  // namespace
