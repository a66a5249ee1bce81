// The generated Vorquel programs are Fortran: each fixture's program, with plots on and
// off, passes a syntax check against stand-in modules. Skipped where gfortran is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/export/detail/spawn.hpp"
#include "tests/lucetra/export/vq_fixtures.hpp"

namespace {

using namespace vq_fixtures;

template <class Fixture>
void export_both(const std::string& stem) {
  TracedLayout L;
  Fixture f(L);
  auto& s = TracedLayout::store();
  std::vector<std::array<int, 2>> marks;
  for (int p = 1; p <= s.in.ubound(); ++p) marks.push_back(s.in(p).irs);
  if (s.mnca > 0) s.ca(1).mct = 3, s.ca(1).dtu = 0.1;
  export_vq({.plot = 0, .file = stem + "_p0"});
  for (int p = 1; p <= s.in.ubound(); ++p) s.in(p).irs = marks[static_cast<std::size_t>(p - 1)];
  export_vq({.file = stem + "_p1"});
  export_vq({.file = stem + "_again"}, Stores::used);  // the interferences consumed
}

TEST(VqGfortran, ProgramsPassTheSyntaxCheck) {
  if (!have_gfortran()) GTEST_SKIP() << "gfortran not found on PATH: the generated programs are not compiled";
  const std::vector<std::string> stems{"straight", "cavity", "split", "inter", "nested", "row", "inside", "-dash"};
  auto child = run_layout_child("vq_gfortran", [] {
    no_vqcr();
    // Each fixture in a run of its own, as a trace would leave the stores.
    export_both<Straight>("straight");
    export_both<TwoMirror>("cavity");
    export_both<Split>("split");
    export_both<Interference>("inter");
    export_both<Nested>("nested");
    export_both<TwoInARow>("row");
    export_both<InsideLoop>("inside");
    export_both<Straight>("-dash");
    // Ranges that begin at an inner cavity and inside a cavity.
    {
      TracedLayout L;
      Nested N(L);
      export_vq({.rs1 = 2, .file = "sub_inner"});
    }
    TracedLayout L;
    TwoMirror T(L);
    export_vq({.rs1 = 2, .file = "sub_inside"});
  }, 0, "");
  const std::string dir = child.dir;
  const auto stubs = lucetra::detail::spawn_wait({"gfortran", "-c", std::string(TEST_DATA_DIR) + "/export/data/vq_stubs.f90",
                                                  "-o", dir + "/vq_stubs.o", "-J", dir});
  ASSERT_TRUE(stubs.started);
  ASSERT_EQ(stubs.status, 0) << "the stand-in modules do not compile";
  std::vector<std::string> names;
  for (const auto& stem : stems)
    for (const char* kind : {"_p0", "_p1", "_again"}) names.push_back(stem + kind);
  names.insert(names.end(), {"sub_inner", "sub_inside"});
  for (const auto& stem : names) {
    const std::string name = dir + "/" + stem + ".f90";
    ASSERT_TRUE(fs::exists(name)) << name;
    expect_valid(name);
    const auto r =
        lucetra::detail::spawn_wait({"gfortran", "-fsyntax-only", "-ffree-line-length-none", "-I", dir, "-J", dir, name});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.status, 0) << name << " does not pass the syntax check";
  }
}

}  // namespace
