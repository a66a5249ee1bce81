// The surface lines of the Vorquel program: side and refractive indices, tilt, phase,
// the three lines with their comments, and the labels.
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "lucetra/detail/state.hpp"
#include "lucetra/export/detail/vq_export.hpp"
#include "tests/lucetra/export/vq_fixtures.hpp"

namespace {

using namespace vq_fixtures;
using lucetra::detail::VqExport;
using lucetra::detail::VqFile;

// Writes the surface lines of segment k on surface s for the field psi(1) into a file
// and returns them.
std::vector<std::string> surface_lines(int k, int s, char a, int rs2, int phase = 1, int indent = 4,
                                       double tilt_limit = 0.01) {
  VqFile out;
  EXPECT_TRUE(out.open("lines.f90"));
  VqExport x;
  x.out = &out;
  x.rs2 = rs2;
  x.phase = phase;
  x.indent = indent;
  x.tilt_limit = tilt_limit;
  lucetra::detail::rt_surf(x, x.psi(1), k, s, a);
  EXPECT_TRUE(out.close());
  return file_lines("lines.f90");
}

TEST(VqSurface, SidesAndIndices) {
  run_layout_child("vq_sides", [] {
    qvutil::r2c(0, std::nullopt, "S*6");
    TracedLayout L;
    lucetra::set_om(1, std::vector<double>{1.5, 1.8});
    const int l1 = L.surface({.x = 100, .ac = "t", .label = "L1", .T = 1, .ct = 0.01, .cs = 0.03, .cp = 5});
    const int l2 = L.surface({.x = 110, .normal_deg = 180, .ac = "r t", .label = "L2", .R = 0.04, .T = 0.96, .cp = 5});
    const int pel = L.surface({.x = 200, .ac = "t", .label = "P", .T = 1, .cp = 6});
    L.component_medium(5, 1);
    L.component_medium(6, -1);  // a one-surface component
    L.beam(0, 0, 0, "in");
    L.hit({.sf = l1});
    L.hit({.sf = l2, .act = 't', .cp = 5});
    L.hit({.sf = pel, .act = 't'});
    L.hit({.sf = l2, .act = 'r', .parent = 2, .x = 110.0, .y = 0.0, .cp = 5});
    // Into the lens from outside: side f, n1 outside, n2 the lens; curvature mean and half difference.
    EXPECT_EQ(surface_lines(1, l1, 't', 4), (std::vector<std::string>{
                  "    call su_surf('tf',2.E-2,0.E0,1.E0,1.E0,  &",
                  "                 1.5E0,2.5E1,0.E0,-1.E-2)      ! setup # L1",
                  "    call vq_transmit(psi(1),surf,'f',0.E0)     ! transmit rs1 through # L1"}));
    // Out of the lens: side b, n1 from the child that leaves with the same letter.
    auto lines = surface_lines(2, l2, 't', 4);
    EXPECT_EQ(lines[0], "    call su_surf('tb',0.E0,4.E-2,9.6E-1,1.E0,  &");
    EXPECT_EQ(lines[1].substr(0, 22), "                 1.5E0");
    // The reflection inside: the child runs in the lens as well.
    lines = surface_lines(2, l2, 'r', 4);
    EXPECT_EQ(lines[0], "    call su_surf('rb',0.E0,4.E-2,9.6E-1,1.5E0,  &");
    EXPECT_EQ(lines[2], "    call vq_reflect(psi(1),surf,'b',0.E0)      ! reflect rs2 at # L2");
    // No child within the range: n1 is the index of the medium the segment runs in.
    lines = surface_lines(2, l2, 't', 2);
    EXPECT_EQ(lines[0], "    call su_surf('tb',0.E0,4.E-2,9.6E-1,1.5E0,  &");
    // A one-surface component: both indices from the segment's medium.
    lines = surface_lines(3, pel, 't', 4);
    EXPECT_EQ(lines[0], "    call su_surf('tf',0.E0,0.E0,1.E0,1.E0,  &");
    EXPECT_EQ(lines[1].substr(0, 22), "                 1.E0,");
    // A letter other than r and t: its own type, the reflection line.
    lines = surface_lines(3, pel, 'n', 4);
    EXPECT_EQ(lines[0].substr(0, 19), "    call su_surf('n");
    EXPECT_EQ(lines[2], "    call vq_reflect(psi(1),surf,'f',0.E0)      ! reflect rs3 at # P");
  }, 0, "");
}

TEST(VqSurface, PhaseTiltAndColumns) {
  run_layout_child("vq_phase", [] {
    qvutil::r2c(0, std::nullopt, "S*6");
    TracedLayout L;
    const int m = L.surface({.x = 100, .normal_deg = 180, .ac = "r t", .label = "M", .R = 0.81, .T = 0.19});
    const int blank = L.surface({.x = 300, .ac = "d", .label = ""});
    L.beam(0, 0, 0, "in");
    L.hit({.sf = m, .rd = 0.0});
    L.hit({.sf = blank, .act = 't'});
    auto& s = TracedLayout::store();
    s.sf(m).ra = std::polar(0.9, 0.5);
    s.sf(m).ta = std::polar(std::sqrt(0.19), -0.25);
    s.rs(1).ag = std::numbers::pi + 0.005;  // against the normal, 0.005 off
    auto lines = surface_lines(1, m, 'r', 2);
    EXPECT_EQ(lines[1], "                 1.E0,2.5E1,5.E-3,0.E0)        ! setup # M");  // 39 characters: column 48
    EXPECT_EQ(lines[2], "    call vq_reflect(psi(1),surf,'f',5.E-1)     ! reflect rs1 at # M");
    lines = surface_lines(1, m, 't', 2);
    EXPECT_EQ(lines[2], "    call vq_transmit(psi(1),surf,'f',-2.5E-1)  ! transmit rs1 through # M");
    lines = surface_lines(1, m, 'r', 2, 0);
    EXPECT_EQ(lines[2], "    call vq_reflect(psi(1),surf,'f',0.E0)      ! reflect rs1 at # M");
    // The tilt limit in the angle unit: beyond it the tilt is 0.
    lines = surface_lines(1, m, 'r', 2, 1, 4, 0.004);
    EXPECT_EQ(lines[1], "                 1.E0,2.5E1,0.E0,0.E0) ! setup # M");
    // A blank name is labelled by the surface number; deep indentation moves the comment
    // and the su_surf line is never cut.
    lines = surface_lines(2, blank, 't', 2, 1, 32);
    EXPECT_EQ(lines[0].substr(0, 33), std::string(32, ' ') + "c");
    EXPECT_EQ(lines[2].substr(lines[2].find('!')), "! transmit rs2 through sf2");
    EXPECT_EQ(lines[2].find('!') + 1, 72u);
  }, 0, "");
}

TEST(VqSurface, TiltOptionOfTheExport) {
  run_layout_child("vq_tilt_arg", [] {
    no_vqcr();
    TracedLayout L;
    Straight S(L);
    TracedLayout::store().rs(1).ag = 0.005;
    export_vq({.file = "t1"});
    export_vq({.tilt = 0.1, .file = "t2"});  // degrees: 0.0017 rad
    const auto a = body("t1.f90"), b = body("t2.f90");
    EXPECT_EQ(a[2].substr(0, 34), "                 1.E0,2.5E1,5.E-3,");
    EXPECT_EQ(b[2].substr(0, 33), "                 1.E0,2.5E1,0.E0,");
  }, 0, "");
}

}  // namespace
