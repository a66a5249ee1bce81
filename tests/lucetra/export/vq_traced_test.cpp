// The Vorquel program of beams that the reader and the tracer produced, not hand-built stores:
// a straight chain to a dump and a splitter with both branches. Each program passes the line
// checker and, where gfortran is installed, a syntax check against stand-in modules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/export/detail/spawn.hpp"
#include "lucetra/lucetra.hpp"
#include "tests/lucetra/export/vq_fixtures.hpp"

namespace {

using namespace vq_fixtures;

TEST(VqTraced, ChainAndSplitterReadAndTraced) {
  const auto child = run_layout_child("vq_traced", [] {
    no_vqcr();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{
        "b 0., 0., 1.e-3 # laser",
        "c t, 100., 0., rd=10., t=1. # M1",
        "c s(r)t, 200., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
        "c d, 300., 0., rd=10. # DT",
        "c d, 200., 100., rd=10., ag=-90. # DR",
    });
    lucetra::lq_trace();
    lucetra::lq_vq({.file = "traced"});
  });
  const std::string name = child.dir + "/traced.f90";
  expect_valid(name);
  const std::string text = test_support::read_file(name);
  EXPECT_NE(text.find("vq_propagate"), std::string::npos) << text;
  if (!lucetra::detail::spawn_wait({"gfortran", "--version"}, true).started) GTEST_SKIP() << "gfortran not found";
  const auto stubs = lucetra::detail::spawn_wait({"gfortran", "-c", std::string(TEST_DATA_DIR) + "/export/data/vq_stubs.f90",
                                                  "-o", child.dir + "/vq_stubs.o", "-J", child.dir});
  ASSERT_EQ(stubs.status, 0);
  const auto r = lucetra::detail::spawn_wait(
      {"gfortran", "-fsyntax-only", "-ffree-line-length-none", "-I", child.dir, "-J", child.dir, name});
  EXPECT_EQ(r.status, 0) << text;
}

}  // namespace
