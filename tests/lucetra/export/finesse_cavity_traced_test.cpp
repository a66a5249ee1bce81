// The cavity lines of FINESSE files written from layouts that the reader read and the tracer
// traced: a linear cavity, an end mirror that also transmits, a ring at a splitter, a cavity
// left open by a dump, a beam without cavity, and the 45-degree splitter's nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/lucetra/export/finesse_fixtures.hpp"

namespace {

using namespace finesse_fixtures;

struct Case {
  const char* name;
  std::vector<std::string> layout;
  std::vector<std::string> cav;        // the cav and #cav lines, without comments
  bool warned;                         // "Cavity<n> not respected!"
};

// Reads, traces and exports the layout in a child; returns the child's folder.
test_support::LayoutChild export_layout(const Case& c) {
  return run_layout_child(c.name, [&c] {
    read_trace_export(c.layout, "cav");
  });
}

std::vector<std::string> cav_lines(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& l : file_lines(name))
    if (l.rfind("cav ", 0) == 0) out.push_back(code(l));
    else if (l.rfind("#cav ", 0) == 0) out.push_back(l);
  return out;
}

TEST(FinesseCavityTraced, CavityLinesOfTracedLayouts) {
  const std::vector<Case> cases = {
      {"linear",
       {"b 0., 0., 0.3, p=1. # laser", "c cnts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=3 # M1",
        "c r, 200., 0., rd=10., rc=-500., r=1. # M2"},
       {"cav cavity1 sf1 n1b sf2 n2f"},
       false},
      {"entrance_interference",
       {"b 0., 0., 0.3, p=1. # laser", "c c(r)ts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=0 # M1",
        "c r, 200., 0., rd=10., rc=-500., r=1. # M2"},
       {"cav cavity1 sf1 n1b sf2 n2f"},
       false},
      {"end_transmits",
       {"b 0., 0., 0.3, p=1. # laser", "c cnts(t)r, 100., 0., rd=10., r=0.9, t=0.1, mct=3 # M1",
        "c s(t)r, 200., 0., rd=10., rc=-500., r=0.9, t=0.1 # M2", "c d, 300., 0., rd=10. # D3"},
       {"cav cavity1 sf1 n1b sf2 n2f"},
       false},
      {"ring",
       {"b 0., 0., 0.3, p=1. # laser", "c cnts(t)r, 100., 0., rd=10., ag=135., r=0.5, t=0.5, mct=3 # BS",
        "c r, 200., 0., rd=10., ag=-135., r=1. # M2", "c r, 200., -100., rd=10., ag=135., rc=-1000., r=1. # M3",
        "c r, 100., -100., rd=10., ag=45., r=1. # M4"},
       {"cav cavity1 sf1 n1e sf1 n1s"},
       false},
      {"open",
       {"b 0., 0., 0.3, p=1. # laser", "c cnt, 100., 0., rd=10., r=0.9, t=0.1, mct=3 # M1",
        "c d, 200., 0., rd=10. # D2"},
       {"#cav cavity1 sf1 n1b ## not respected ##"},
       true},
      {"none",
       {"b 0., 0., 0.3, p=1. # laser", "c t, 100., 0., rd=10., t=1. # M1", "c d, 200., 0., rd=10. # D2"},
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto child = export_layout(c);
    const std::string kat = child.dir + "/cav.kat";
    EXPECT_EQ(cav_lines(kat), c.cav) << read_file(kat) << child.out();
    const std::string err = child.file("err.txt");
    EXPECT_EQ(err.find("Cavity1 not respected!") != std::string::npos, c.warned) << err;
    EXPECT_NE(err.find("No path to FINESSE executable 'kat'!"), std::string::npos) << err;
    expect_valid_kat(kat);
  }
}

}  // namespace
