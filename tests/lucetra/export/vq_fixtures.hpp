// Shared pieces of the Vorquel exporter's tests: the fake vqcr, file readers and small
// traced layouts built by hand.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lucetra/detail/state.hpp"
#include "lucetra/export/detail/spawn.hpp"
#include "lucetra/export/detail/vq_lines.hpp"
#include "lucetra/export/vorquel.hpp"
#include "lucetra/lucetra.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/lucetra/export/vq_checker.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_traced_layout.hpp"
#include "tests/support/support.hpp"

namespace vq_fixtures {

using test_support::HitData;
using test_support::read_file;
using test_support::run_layout_child;
using test_support::SurfaceData;
using test_support::TracedLayout;

namespace fs = std::filesystem;

// In the child: puts the fake vqcr first on PATH; it logs to vqcr.log and ends with `status`.
inline void fake_vqcr(int status = 0) {
  fs::create_directories("bin");
  fs::copy_file(std::string(TEST_DATA_DIR) + "/export/fake_vqcr.sh", "bin/vqcr", fs::copy_options::overwrite_existing);
  ::chmod("bin/vqcr", 0755);
  const std::string path = fs::absolute("bin").string() + ":/usr/bin:/bin";
  ::setenv("PATH", path.c_str(), 1);
  ::setenv("FAKE_VQCR_LOG", fs::absolute("vqcr.log").c_str(), 1);
  ::setenv("FAKE_VQCR_STATUS", std::to_string(status).c_str(), 1);
}

// In the child: no vqcr anywhere on PATH.
inline void no_vqcr() {
  fs::create_directories("empty");
  ::setenv("PATH", fs::absolute("empty").c_str(), 1);
}

inline std::vector<std::string> file_lines(const std::string& name) { return test_support::split_lines(read_file(name)); }

// The beam path: the lines after the vq_gmode line up to the empty line before the plots.
inline std::vector<std::string> body(const std::string& name) {
  const auto lines = file_lines(name);
  std::vector<std::string> out;
  bool in = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("call vq_gmode(") != std::string::npos) {
      in = true;
      continue;
    }
    if (in && i + 1 < lines.size() && lines[i].empty() && lines[i + 1] == "!  Plot all regular EM fields:") break;
    if (in) out.push_back(lines[i]);
  }
  return out;
}

// The code of a line without its comment and trailing blanks (the indentation kept).
inline std::string code(const std::string& line) {
  const std::size_t c = line.find(" !");
  std::string s = c == std::string::npos ? line : line.substr(0, c);
  return std::string(qvutil::trim_right(s));
}
inline std::vector<std::string> codes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(code(l));
  return out;
}
// The comment of a line from its "!" on ("" when none), and its column (1-based).
inline std::string comment(const std::string& line) {
  const std::size_t c = line.find('!');
  return c == std::string::npos ? "" : line.substr(c);
}
inline std::size_t comment_column(const std::string& line) { return line.find('!') + 1; }

inline void expect_valid(const std::string& name) { vq_checker::expect_valid_program(file_lines(name), name); }

// The stores an export works on: as the trace left them, or used (an earlier export
// consumed their interferences, or a test damaged them on purpose), so that the walk may
// lack fields.
enum class Stores { fresh, used };

// Checks a program just written for the trace in the stores: the start field carries the
// traced values at the start of rs1 (the input beam's own when rs1 is the beam's first
// segment), every branch split off in range whose first segment ends on a surface runs in
// the field saved at its split, and, on fresh stores, every segment in range that ends on
// a surface and descends from rs1 is propagated.
inline void expect_sound(const std::string& name, const lucetra::VqArgs& a, Stores stores = Stores::fresh) {
  SCOPED_TRACE(name);
  const auto& s = TracedLayout::store();
  const int irn = lucetra::detail::trace_stores().irn;
  const lucetra::input_beam& b = s.bm(a.ib.value_or(1));
  const int rs1 = std::max(a.rs1.value_or(b.seg[0]), 1);
  const int rs2 = std::min({a.rs2.value_or(b.seg[1]), irn, s.rs.ubound()});
  const auto lines = file_lines(name);
  auto length = [&s](int k) {
    const lucetra::ray_segment& r = s.rs(k);
    if (!s.rs.holds(r.ip)) return 0.0;
    const double v = s.sf.holds(r.s2) ? s.sf(r.s2).vp : 0.0;
    return std::hypot(r.x2 - s.rs(r.ip).x2, r.y2 - s.rs(r.ip).y2) + v;
  };
  auto propagated = [&](int k) { return length(k) > 1e-5 / s.unit_; };
  const lucetra::ray_segment& r = s.rs(rs1);
  double p = std::norm(r.a);
  if (s.rs.holds(b.seg[0]) && r.ip == b.seg[0] && s.rs(b.seg[0]).ip == b.seg[0]) {
    p = std::norm(s.rs(b.seg[0]).a);  // the beam as it starts
  } else {
    const int med = s.cp.holds(r.cp) ? s.cp(r.cp).med : 0;
    if (med >= 0 && s.om.holds(med)) p *= std::exp(s.om(med).abs * length(rs1));
  }
  vq_checker::expect_start_field(lines, r.w1[0], r.c1[0], p);
  // Every segment in range that ends on a surface and descends from rs1 (so that the start
  // field reaches it) is propagated; a branch split off before rs1 has no field here.
  auto from_start = [&](int k) {
    int j = k;
    for (int hops = 0; j != rs1 && hops <= s.rs.size(); ++hops) {
      if (!s.rs.holds(j) || s.rs(j).ip == j || (s.rs(j).ip >= 0 && s.rs(j).ip < rs1)) return false;
      j = s.rs(j).ip;  // a cavity's eigenray slot (below 0) leads on to its own parent
    }
    return j == rs1;
  };
  for (int k = rs1; k <= rs2 && stores == Stores::fresh; ++k) {
    if (!s.rs.holds(k) || s.rs(k).s2 <= 0 || !propagated(k) || !from_start(k)) continue;
    vq_checker::expect_propagated(lines, k);
  }
  for (int i = 1; i <= s.nsb && s.sb.holds(i); ++i) {
    const lucetra::split_beam& sb = s.sb(i);
    const int at = sb.irs, first = sb.irn;
    // A record whose branch does not go on from its split segment names no branch here.
    if (first <= 0 || at < rs1 || first < rs1 || first > rs2 || !s.rs.holds(first) || s.rs(first).ip != at) continue;
    const int end = s.rs(first).s2;
    if ((end >= -4 && end <= 0) || !propagated(first)) continue;
    // A branch that the trace takes up right at its split goes on in the field it split from.
    if (first == at + 1 && propagated(at)) {
      vq_checker::expect_same_field(lines, at, first);
      continue;
    }
    vq_checker::expect_branch_field(lines, at, first, propagated(at));
  }
}

// Whether gfortran runs here: without it the generated programs are not compiled.
inline bool have_gfortran() { return lucetra::detail::spawn_wait({"gfortran", "--version"}, true).started; }

// The syntax check of a generated program against the stand-in modules, in the program's folder.
inline void expect_compiles(const std::string& file) {
  const std::string dir = file.substr(0, file.rfind('/'));
  const auto stubs = lucetra::detail::spawn_wait(
      {"gfortran", "-c", std::string(TEST_DATA_DIR) + "/export/data/vq_stubs.f90", "-o", dir + "/vq_stubs.o", "-J", dir});
  ASSERT_EQ(stubs.status, 0);
  const auto r =
      lucetra::detail::spawn_wait({"gfortran", "-fsyntax-only", "-ffree-line-length-none", "-I", dir, "-J", dir, file});
  EXPECT_EQ(r.status, 0) << test_support::read_file(file);
}

// lq_vq, and the checks above on the program when it was written.
inline void export_vq(const lucetra::VqArgs& a = {}, Stores stores = Stores::fresh) {
  const std::string name = lucetra::detail::vq_stem(a.file.value_or(""), qvutil::arg(0), a.ib.value_or(1)) + ".f90";
  std::error_code ec;
  const bool existed = fs::exists(name, ec);
  const auto before = existed ? fs::last_write_time(name, ec) : fs::file_time_type::min();
  lucetra::lq_vq(a);
  // A refused export leaves no file, or the one before it.
  if (!fs::exists(name, ec) || (existed && fs::last_write_time(name, ec) == before)) return;
  expect_sound(name, a, stores);
}

// Layout pieces. A straight beam: start, two flat surfaces passed, a dump.
struct Straight {
  int m1 = 0, m2 = 0, dump = 0;
  explicit Straight(TracedLayout& L) {
    m1 = L.surface({.x = 100, .ac = "t", .label = "W1", .R = 0.01, .T = 0.99});
    m2 = L.surface({.x = 200, .normal_deg = 180, .ac = "r", .label = "M2", .R = 1});
    dump = L.surface({.x = 50, .y = 0, .ac = "d", .label = "D"});
    L.beam(0, 0, 0, "in");
    L.hit({.sf = m1});
    L.hit({.sf = m2, .act = 't'});
    L.hit({.sf = dump, .act = 'r', .y = 0.0});
  }
};

// The two-mirror cavity: segment 1 ends on IM where cavity 1 starts, 2 runs to EM, 3
// returns to IM and closes the interference registered there, 4 leaves IM reflected.
struct TwoMirror {
  int im = 0, em = 0, out = 0;
  explicit TwoMirror(TracedLayout& L, double finesse = 10.2) {
    im = L.surface({.x = 100, .ac = "c r t", .label = "IM", .R = 0.9, .T = 0.1});
    em = L.surface({.x = 200, .normal_deg = 180, .ac = "r", .label = "EM", .R = 1});
    out = L.surface({.x = 0, .y = 50, .ac = "d", .label = "OUT"});
    L.beam(0, 0, 0, "in");
    const int s1 = L.hit({.sf = im});
    L.hit({.sf = em, .act = 't'});
    const int s3 = L.hit({.sf = im, .act = 'r'});
    L.hit({.sf = out, .act = 'r', .parent = s1});
    const int c = L.cavity(s1);
    TracedLayout::store().ca(c).fin = finesse;
    L.interference(s1, s3, 'r');
  }
};

}  // namespace vq_fixtures

namespace vq_fixtures {

// A split: segment 1 ends on the splitter BS; the transmitted branch runs to M1 and a
// dump, the reflected branch (split record 1) resumes at segment 4 to a second dump.
struct Split {
  int bs = 0, m1 = 0, d1 = 0, d2 = 0;
  explicit Split(TracedLayout& L) {
    bs = L.surface({.x = 100, .normal_deg = 45, .ac = "s", .label = "BS", .R = 0.5, .T = 0.5});
    m1 = L.surface({.x = 200, .normal_deg = 180, .ac = "r", .label = "M1", .R = 1});
    d1 = L.surface({.x = 150, .y = 0, .ac = "d", .label = "D1"});
    d2 = L.surface({.x = 100, .y = 100, .ac = "d", .label = "D2"});
    L.beam(0, 0, 0, "in");
    const int s1 = L.hit({.sf = bs});
    L.hit({.sf = m1, .act = 't'});
    L.hit({.sf = d1, .act = 'r'});
    const int s4 = L.hit({.sf = d2, .act = 'r', .parent = s1});
    L.split(s1, s4);
  }
};

// An ordinary interference: BS1 splits; the transmitted branch reaches BS2 by M1 and
// waits there (segment 3), the reflected one by M2 (segment 5) closes the interference;
// the beam goes on from BS2 to a dump (segment 6). Records 1 and 2 are its two ports
// (the second one left out with `second_port` false).
struct Interference {
  int bs1 = 0, m1 = 0, m2 = 0, bs2 = 0, d = 0;
  Interference(TracedLayout& L, bool second_port = true) {
    bs1 = L.surface({.x = 100, .normal_deg = 135, .ac = "s", .label = "BS1", .R = 0.5, .T = 0.5});
    m1 = L.surface({.x = 200, .normal_deg = 135, .ac = "r", .label = "M1", .R = 1});
    m2 = L.surface({.x = 100, .y = 100, .normal_deg = -45, .ac = "r", .label = "M2", .R = 1});
    bs2 = L.surface({.x = 200, .y = 100, .normal_deg = 135, .ac = "i", .label = "BS2", .R = 0.5, .T = 0.5});
    d = L.surface({.x = 300, .y = 100, .normal_deg = 180, .ac = "d", .label = "D"});
    L.beam(0, 0, 0, "in");
    const int s1 = L.hit({.sf = bs1});
    L.hit({.sf = m1, .act = 't'});
    const int s3 = L.hit({.sf = bs2, .act = 'r'});
    const int s4 = L.hit({.sf = m2, .act = 'r', .parent = s1});
    const int s5 = L.hit({.sf = bs2, .act = 'r'});
    L.hit({.sf = d, .act = 't', .parent = s3});
    L.split(s1, s4);
    L.interference(s3, s5, 't');
    if (second_port) L.interference(s3, s5, 'r');
  }
};

// Nested cavities: IM1 starts cavity 1 (segment 1), IM2 cavity 2 (segment 2) with its end
// mirror EM; segment 4 closes cavity 2 at IM2, segment 5 (reflected at IM2) closes
// cavity 1 at IM1, segment 6 leaves IM1 to a dump.
struct Nested {
  int im1 = 0, im2 = 0, em = 0, out = 0;
  explicit Nested(TracedLayout& L) {
    im1 = L.surface({.x = 100, .ac = "c r t", .label = "IM1", .R = 0.9, .T = 0.1});
    im2 = L.surface({.x = 150, .ac = "c r t", .label = "IM2", .R = 0.8, .T = 0.2});
    em = L.surface({.x = 200, .normal_deg = 180, .ac = "r", .label = "EM", .R = 1});
    out = L.surface({.x = 0, .y = 50, .ac = "d", .label = "OUT"});
    L.beam(0, 0, 0, "in");
    const int s1 = L.hit({.sf = im1});
    const int s2 = L.hit({.sf = im2, .act = 't'});
    L.hit({.sf = em, .act = 't'});
    const int s4 = L.hit({.sf = im2, .act = 'r'});
    const int s5 = L.hit({.sf = im1, .act = 'r', .parent = s2});
    L.hit({.sf = out, .act = 'r', .parent = s1});
    auto& s = TracedLayout::store();
    s.ca(L.cavity(s1)).inc = 1;
    s.ca(L.cavity(s2)).inc = 2;
    L.interference(s2, s4, 'r');
    L.interference(s1, s5, 'r');
  }
};

// Two cavities in a row: IM1 and EM1 (segments 1 to 3), then from IM1 to IM2 and EM2
// (segments 4 to 6), and out (segment 7).
struct TwoInARow {
  explicit TwoInARow(TracedLayout& L) {
    const int im1 = L.surface({.x = 100, .ac = "c r t", .label = "IM1", .R = 0.9, .T = 0.1});
    const int em1 = L.surface({.x = 200, .normal_deg = 180, .ac = "r", .label = "EM1", .R = 1});
    const int im2 = L.surface({.x = 0, .y = 100, .normal_deg = -90, .ac = "c r t", .label = "IM2", .R = 0.9, .T = 0.1});
    const int em2 = L.surface({.x = 0, .y = 200, .normal_deg = 90, .ac = "r", .label = "EM2", .R = 1});
    const int out = L.surface({.x = -50, .y = 0, .ac = "d", .label = "OUT"});
    L.beam(-100, 0, 0, "in");
    const int s1 = L.hit({.sf = im1});
    L.hit({.sf = em1, .act = 't'});
    const int s3 = L.hit({.sf = im1, .act = 'r'});
    const int s4 = L.hit({.sf = im2, .act = 'r', .parent = s1});
    L.hit({.sf = em2, .act = 't'});
    const int s6 = L.hit({.sf = im2, .act = 'r'});
    L.hit({.sf = out, .act = 'r', .parent = s4});
    auto& s = TracedLayout::store();
    s.ca(L.cavity(s1)).inc = 1;
    s.ca(L.cavity(s4)).inc = 1;
    L.interference(s1, s3, 'r');
    L.interference(s4, s6, 'r');
  }
};

// An interference inside a cavity loop: IM starts the cavity (segment 1); inside it the
// splitter S (segment 2) sends two beams to J, where segment 4 closes the interference
// that segment 3 registered; the beam goes on to EM and back to IM (segment 6).
struct InsideLoop {
  explicit InsideLoop(TracedLayout& L) {
    const int im = L.surface({.x = 100, .ac = "c r t", .label = "IM", .R = 0.9, .T = 0.1});
    const int sp = L.surface({.x = 150, .normal_deg = 135, .ac = "s", .label = "S", .R = 0.5, .T = 0.5});
    const int j = L.surface({.x = 150, .y = 50, .normal_deg = 45, .ac = "i", .label = "J", .R = 0.5, .T = 0.5});
    const int em = L.surface({.x = 250, .y = 50, .normal_deg = 180, .ac = "r", .label = "EM", .R = 1});
    const int out = L.surface({.x = 0, .y = 50, .ac = "d", .label = "OUT"});
    L.beam(0, 0, 0, "in");
    const int s1 = L.hit({.sf = im});
    const int s2 = L.hit({.sf = sp, .act = 't'});
    const int s3 = L.hit({.sf = j, .act = 't'});
    const int s4 = L.hit({.sf = j, .act = 'r', .parent = s2});
    L.hit({.sf = em, .act = 't', .parent = s3});
    const int s6 = L.hit({.sf = im, .act = 'r'});
    L.hit({.sf = out, .act = 'r', .parent = s1});
    L.cavity(s1);
    L.split(s2, s4);
    L.interference(s1, s6, 'r');
    L.interference(s3, s4, 't');
  }
};

}  // namespace vq_fixtures
