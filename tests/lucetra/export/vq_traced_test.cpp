// The Vorquel program of beams that the reader and the tracer produced, not hand-built stores:
// a straight chain to a dump and a splitter with both branches, the start field, a branch
// after light that leaves the layout, a cavity the beam never reaches, and a range asked for
// a beam never traced. Each program passes the line checker and, where gfortran is
// installed, a syntax check against stand-in modules.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/detail/state.hpp"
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
    export_vq({.file = "traced"});
  });
  const std::string name = child.dir + "/traced.f90";
  expect_valid(name);
  const std::string text = test_support::read_file(name);
  EXPECT_NE(text.find("vq_propagate"), std::string::npos) << text;
  if (!have_gfortran()) GTEST_SKIP() << "gfortran not found";
  expect_compiles(name);
}

// Reads and traces the layout in a child named `dir` and exports it with `args` (the
// program "traced.f90"); returns the program's lines.
std::vector<std::string> traced_program(const std::string& dir, const std::vector<std::string>& layout,
                                        lucetra::VqArgs args, std::string* file = nullptr) {
  const auto child = run_layout_child(dir, [&] {
    no_vqcr();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(layout);
    lucetra::lq_trace();
    args.file = "traced";
    export_vq(args);
  });
  const std::string name = child.dir + "/traced.f90";
  if (file) *file = name;
  expect_valid(name);
  return file_lines(name);
}

std::string gmode_line(const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    if (l.find("call vq_gmode(") != std::string::npos) return l;
  return "";
}

// The start field is the beam as it enters the first exported segment, which the program
// then propagates once: a 0.3 mm waist reaches the mirror 100 mm away with the traced
// 0.3205 mm, not as if it had come 200 mm.
TEST(VqTraced, StartFieldAtTheStartOfTheFirstSegment) {
  const std::vector<std::string> mirror{"b 0., 0., 0.3, p=1. # laser", "c r, 100., 0., rd=10., ag=135., r=1. # M",
                                        "c d, 100., 50., rd=10., ag=-90. # D"};
  struct Case {
    const char* what;
    std::vector<std::string> layout;
    lucetra::VqArgs args;
    std::string gmode;
  };
  const std::vector<Case> cases{
      {"the beam's first segment", mirror, {}, "    call vq_gmode(psi(1),3.E-1,0.E0,0,0,0.,0.,1.E0,1.E0,type='h')"},
      {"a range from the segment after the mirror", mirror, {.rs1 = 2},
       "    call vq_gmode(psi(1),3.205387E-1,-1.240453E-3,0,0,0.,0.,1.E0,1.E0,type='h')"},
      // The beam starts in an absorbing medium: its power at the start, not after 100 mm.
      {"an absorbing first segment",
       {"x n=1, rix=[1.5], abs=[0.001]", "b 0., 0., 0.3, m=1, p=2. # laser", "c d, 100., 0., rd=10. # D"},
       {},
       "    call vq_gmode(psi(1),3.E-1,0.E0,0,0,0.,0.,2.E0,1.5E0,type='h')"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = traced_program("vq_start_field_" + std::to_string(++n), c.layout, c.args);
    EXPECT_EQ(gmode_line(lines), c.gmode);
  }
  const auto whole = traced_program("vq_start_field_path", mirror, {});
  std::vector<std::string> propagations;
  for (const auto& l : codes(whole))
    if (l.find("call vq_propagate(") != std::string::npos) propagations.push_back(l);
  EXPECT_EQ(propagations,
            (std::vector<std::string>{"    call vq_propagate(psi(1),1.E2)", "    call vq_propagate(psi(1),5.E1)"}));
}

// A 45-degree splitter whose reflection leaves through the frame: the transmitted branch
// to the dump is taken up in the field saved at the splitter, after its transmission.
TEST(VqTraced, BranchAfterASegmentThatLeavesTheLayout) {
  std::string file;
  traced_program("vq_leaving_branch",
                 {"b 0., 0., 0.3, p=1. # laser", "c s(t)r, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
                  "c d, 200., 0., rd=10. # D"},
                 {}, &file);
  const std::vector<std::string> want{
      "    call vq_propagate(psi(1),1.E2)",
      "    psi(2)=psi(1)",
      "    call su_surf('rf',0.E0,5.E-1,5.E-1,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)",
      "    call vq_reflect(psi(1),surf,'f',1.570796E0)",
      "!",
      "!  Continue at # BS:",
      "    call su_surf('tf',0.E0,5.E-1,5.E-1,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)",
      "    call vq_transmit(psi(2),surf,'f',0.E0)",
      "    call vq_propagate(psi(2),1.E2)",
  };
  EXPECT_EQ(codes(body(file)), want);
  if (have_gfortran()) expect_compiles(file);
}

// A cavity that the beam never reaches is not declared, and nothing plots its build-up.
TEST(VqTraced, CavityTheBeamNeverReaches) {
  std::string file;
  traced_program(
      "vq_unreached_cavity",
      {"b 0., 0., 0.3, p=1. # laser", "c c(r)ts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=0 # M1",
       "c r, 200., 0., rd=10., rc=-500., r=1. # M2", "c c(r)ts(t)r, 100., 300., rd=10., r=0.9, t=0.1, mct=0 # M3",
       "c r, 200., 300., rd=10., rc=-500., r=1. # M4"},
      {}, &file);
  const std::string text = test_support::read_file(file);
  for (const char* w : {"    integer        :: nrt(1)           ! number of round trips in cavities",
                        "    integer        :: irt1             ! index of round trips",
                        "    allocate(pwc(2,maxval(nrt),1))     ! build-up of power in cavities", "do irt1=1,nrt(1)"})
    EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
  EXPECT_EQ(text.find("irt2"), std::string::npos) << text;
  EXPECT_EQ(text.find("cavity 2"), std::string::npos) << text;
  if (have_gfortran()) expect_compiles(file);
}

// A range asked for a beam that was never traced names segments of another beam: refused.
TEST(VqTraced, RangeOfABeamNeverTraced) {
  run_layout_child("vq_untraced_range", [] {
    no_vqcr();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{"b 0., 0., 0.3 # one", "b 0., 50., 0.3 # two", "c d, 100., 0., rd=100. # D"});
    lucetra::lq_trace();
    export_vq({.ib = 2, .rs1 = 1, .rs2 = 1, .file = "two"});
    EXPECT_FALSE(fs::exists("two.f90"));
    EXPECT_EQ(lucetra::detail::trace_stores().ib_, 2);
  }, 0, "Initial beam 2 not yet traced!  LQ_VQ skipped.");
}

}  // namespace

namespace {

// A grating written as a plain surface would take the store's grating mark for its
// transmittance and dump the light of its order: refused as the FINESSE file is, and no
// program is written.
TEST(VqTraced, GratingInRangeIsRefused) {
  const auto child = run_layout_child("vq_grating", [] {
    no_vqcr();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{"b 0., 0., 0.3, p=1. # laser",
                                              "c r-1, 100., 0., rd=10., ag=150., gf=600., r-1=0.9 # G",
                                              "c d, 100., 100., rd=10., ag=90. # D"});
    lucetra::lq_trace();
    export_vq({.file = "grating"});
    EXPECT_FALSE(fs::exists("grating.f90"));
    // A range whose segments miss the grating is written.
    export_vq({.rs1 = 2, .file = "after"});
    EXPECT_TRUE(fs::exists("after.f90"));
  }, 0,
      "Currently grating surfaces cannot yet be dealt with correctly by LQ_VQ!\n"
      " *\\(Surface 1 'G'\\.\\)  Creation of Vorquel program skipped\\.");
  EXPECT_EQ(child.file("after.f90").find("su_surf"), std::string::npos);
}

// The trace resumes the split-off reflection at the splitter into the interference that the
// returning beam (segment 3) registered later. That pair cannot be written at segment 1:
// it is left out with a comment and a warning, and the walk goes on in its field, so that
// every segment is propagated.
TEST(VqTraced, InterferenceWhoseFirstSegmentComesLater) {
  std::string file;
  const std::vector<std::string> layout{
      "b 0., 0., 0.3, p=1. # laser", "c s(r)ti(r)t, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
      "c r, 200., 0., rd=10., r=1. # EX", "c d, 100., -100., rd=10., ag=-90. # PD"};
  const auto child = run_layout_child("vq_late_interference", [&] {
    no_vqcr();
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(layout);
    lucetra::lq_trace();
    export_vq({.file = "traced"});
  }, 0, "Interference of ray segments 3 and 1 left out: no field of segment 3 at that point!");
  file = child.dir + "/traced.f90";
  expect_valid(file);
  const std::vector<std::string> want{
      "    call vq_propagate(psi(1),1.E2)     ! propagate rs1: @ beam start -> # BS",
      "    ! rs1: line left out, interference with rs3, which has no field here",
      "    call su_surf('tf',0.E0,5.E-1,5.E-1,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)  ! setup # BS",
      "    call vq_transmit(psi(1),surf,'f',0.E0)     ! transmit rs1 through # BS",
      "    call vq_propagate(psi(1),1.E2)     ! propagate rs2: # BS -> # EX",
      "    call su_surf('rf',0.E0,1.E0,0.E0,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)  ! setup # EX",
      "    call vq_reflect(psi(1),surf,'f',1.570796E0)        ! reflect rs2 at # EX",
      "    call vq_propagate(psi(1),1.E2)     ! propagate rs3: # EX -> # BS",
      "    call su_surf('rf',0.E0,5.E-1,5.E-1,1.E0,  &",
      "                 1.E0,1.E1,0.E0,0.E0)  ! setup # BS",
      "    call vq_reflect(psi(1),surf,'f',1.570796E0)        ! reflect rs3 at # BS",
      "    call vq_propagate(psi(1),1.E2)     ! propagate rs4: # BS -> # PD",
  };
  EXPECT_EQ(body(file), want);
  if (have_gfortran()) expect_compiles(file);
}

// The Michelson whose FINESSE file loses segments when the range starts at the splitter:
// the program propagates every segment the start field reaches, the whole path and the
// range from segment 2 alike (the reflected arm split off before segment 2 has no field).
TEST(VqTraced, MichelsonWholeAndFromTheSplitter) {
  const std::vector<std::string> michelson{
      "b 0., 0., 0.3, p=1. # laser", "c s(r)trt, 100., 0., rd=10., ag=135., r=0.5, t=0.5 # BS",
      "c r, 200., 0., rd=10., rc=-300., r=1. # EX", "c r, 100., 100., rd=10., ag=90., rc=-300., r=1. # EY",
      "c dd, 100., -100., rd=10., ag=-90. # PD"};
  auto propagated = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find("! propagate rs") != std::string::npos) out.push_back(l.substr(l.find("! propagate rs") + 12));
    return out;
  };
  EXPECT_EQ(propagated(traced_program("vq_michelson_whole", michelson, {})),
            (std::vector<std::string>{"rs1: @ beam start -> # BS", "rs2: # BS -> # EX", "rs3: # EX -> # BS",
                                      "rs4: # BS -> # PD", "rs5: # BS -> # EY", "rs6: # EY -> # BS",
                                      "rs7: # BS -> # PD"}));
  EXPECT_EQ(propagated(traced_program("vq_michelson_range", michelson, {.rs1 = 2, .rs2 = 5})),
            (std::vector<std::string>{"rs2: # BS -> # EX", "rs3: # EX -> # BS", "rs4: # BS -> # PD"}));
}

// The check that every segment is propagated: a left-out line in place of the propagation
// does not count.
TEST(VqTraced, PropagationCheck) {
  const std::vector<std::string> lines{
      "    call vq_propagate(psi(1),1.E2)     ! propagate rs1: @ beam start -> # BS",
      "    ! rs2: line left out, no regular field stands there",
      "    call vq_propagate(psi_x(2),5.E1)   ! propagate rs3: # EX -> # BS",
  };
  vq_checker::expect_propagated(lines, 1);
  vq_checker::expect_propagated(lines, 3);
  EXPECT_NONFATAL_FAILURE(vq_checker::expect_propagated(lines, 2), "segment 2 ends on a surface but is not propagated");
  EXPECT_NONFATAL_FAILURE(vq_checker::expect_same_field(lines, 1, 3), "does not go on in the field of segment 1");
}

}  // namespace
