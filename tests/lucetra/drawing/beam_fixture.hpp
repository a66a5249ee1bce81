// Layouts for the beam-drawing tests: a run with plotting on and one layout frame, the
// tracer's hand-built components, surface outlines and frame letters as the reader leaves
// them, and ray segments filled by hand where a test needs values no trace gives.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "lucetra/detail/geometry.hpp"
#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_layout.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"
#include "tests/support/support.hpp"

namespace beam_fixture {

namespace tf = test_support::trace_fixture;
using test_support::layout;

inline lucetra::detail::TraceStores& tracer() { return lucetra::detail::trace_stores(); }

// A run in millimetres with plotting on, writing "t.ps", and one frame around the window.
inline void start_run(double x1 = -50, double y1 = -120, double x2 = 350, double y2 = 120, double scale = 0.5) {
  lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
  lucetra::lq_frame(x1, y1, x2, y2, {.xp = 20.0, .yp = 20.0, .scale = scale});
}

// Outlines (point 2 at -rd, 3 at +rd, 1 the middle of the rim chord) and frame letters of
// every component surface, and the outside frame: what the end of a reading leaves.
inline void close_layout() {
  auto& s = layout();
  for (int i = 1; i <= s.ns; ++i) {
    auto& f = s.sf(i);
    const double depth = lucetra::detail::insect(0.0, f.rd, 0.0, f.c[0]).x;
    const double nx = f.cosag, ny = f.sinag, tx = -f.sinag, ty = f.cosag;
    f.xo = {f.x + depth * nx, f.x + depth * nx - f.rd * tx, f.x + depth * nx + f.rd * tx};
    f.yo = {f.y + depth * ny, f.y + depth * ny - f.rd * ty, f.y + depth * ny + f.rd * ty};
  }
  if (s.ns > 0) lucetra::set_fc(1, s.ns);
  tf::close_layout();
}

// The programs' kind of table: a beam widened by a lens, a flat window, a curved mirror
// folding it upwards and a dump: segments 1 (start to window), 2 (window to lens), 3 in
// the lens, 4 (lens to mirror), 5 (mirror to dump).
inline void table() {
  tf::add_beam({.x = 0, .y = 0, .angle = 0, .w = 0.6, .power = 2.0, .c = 0, .d = -60});
  const int w = tf::add_component(-1);
  tf::add_surface({.comp = w, .x = 40, .y = 0, .normal = 0, .half_aperture = 8, .action = "t", .name = "# W1"});
  tf::set_medium(1, 1.5);
  tf::lens(110, 0, 0, 6, 80, 80, 1, 12, "# L1");
  tf::mirror(260, 0, -45, 12, "# M1", 300.0);
  tf::dump(260, 90, 90, 12, "# D1");
  close_layout();
}

// Ray segment j filled by hand: a straight piece from the end of its parent, Gaussian
// values per plane from the waist distance at the start and the Rayleigh range.
struct SegmentSpec {
  int parent = 0;
  int s2 = 0;             // end surface
  double x2 = 0, y2 = 0;  // end point
  double power = 1.0;
  std::array<double, 2> w0{0.5, 0.5};  // waist radius per plane
  std::array<double, 2> z0{100, 100};  // Rayleigh range per plane
  std::array<double, 2> z1{0, 0};      // distance from the waist at the start per plane
  char act = 't';
  double rd = 0, dn = 0;  // hit on the end surface
};

inline void set_segment(int j, const SegmentSpec& g) {
  auto& s = layout();
  while (j > s.mnrs) s.rs = lucetra::alloc_rs(s.rs);
  auto& r = s.rs(j);
  const auto& p = s.rs(g.parent);
  r = lucetra::ray_segment{};
  r.ip = g.parent;
  r.s2 = g.s2;
  r.x2 = g.x2, r.y2 = g.y2;
  r.ag = std::atan2(g.y2 - p.y2, g.x2 - p.x2);
  r.a = std::sqrt(g.power);
  r.act = {g.act, 0, 0};
  r.rd = g.rd, r.dn = g.dn;
  const double len = std::hypot(g.x2 - p.x2, g.y2 - p.y2);
  for (int q = 0; q < 2; ++q) {
    r.w0[q] = g.w0[q], r.z0[q] = g.z0[q];
    r.z1[q] = g.z1[q], r.z2[q] = g.z1[q] + len;
    const auto w = [&](double z) { return g.z0[q] == 0 ? 0.0 : g.w0[q] * std::sqrt(1 + z * z / (g.z0[q] * g.z0[q])); };
    r.w1[q] = w(r.z1[q]), r.w2[q] = w(r.z2[q]);
    const auto c = [&](double z) { return -z / (z * z + g.z0[q] * g.z0[q]); };
    r.c1[q] = c(r.z1[q]), r.c2[q] = c(r.z2[q]);
  }
}

// A beam "traced" by hand: input beam 1 starts at (x, y); segment 0 ends there; the caller
// adds segments 1 .. n and the stores say that they are the current beam.
inline void start_hand_beam(double x, double y) {
  auto& s = layout();
  tf::add_beam({.x = x, .y = y});
  auto& r0 = s.rs(0);
  r0 = lucetra::ray_segment{};
  r0.ip = 0, r0.s2 = 0, r0.x2 = x, r0.y2 = y, r0.a = 1.0;
  r0.w0 = {0.5, 0.5}, r0.z0 = {100, 100}, r0.w1 = r0.w2 = {0.5, 0.5};
  auto& f = s.sf(0);
  f.x = x, f.y = y, f.fl = lucetra::blanks(lucetra::surface::fl_len);
  lucetra::set_fc(0, 0);
  s.bm(1).seg = {0, 0};
}
inline void end_hand_beam(int last) {
  auto& s = layout();
  s.bm(1).seg[1] = last;
  s.rstot = last;
  tracer().ib_ = 1;
  tracer().irn = last;
}

}  // namespace beam_fixture

namespace beam_fixture {

// A straight row of flat surfaces at x = 50, 100, ... (one component of medium 0 each, so
// that no segment merges) and segments 1 .. n between them with the given powers; the
// waist of every segment lies `waist_at` from the start of segment 1.
inline void row(const std::vector<double>& powers, double waist_at = 100, double w0 = 1.0, double z0 = 100) {
  for (std::size_t i = 1; i <= powers.size(); ++i) {
    const int c = tf::add_component(0);
    tf::add_surface({.comp = c,
                     .x = 50.0 * static_cast<double>(i),
                     .y = 0,
                     .normal = 0,
                     .half_aperture = 10,
                     .action = "t",
                     .name = "# S" + std::to_string(i)});
  }
  close_layout();
  start_hand_beam(0, 0);
  for (std::size_t i = 1; i <= powers.size(); ++i) {
    const int j = static_cast<int>(i);
    const double z = 50.0 * (j - 1) - waist_at;
    set_segment(j, {.parent = j - 1,
                    .s2 = j,
                    .x2 = 50.0 * j,
                    .power = powers[i - 1],
                    .w0 = {w0, w0},
                    .z0 = {z0, z0},
                    .z1 = {z, z}});
  }
  end_hand_beam(static_cast<int>(powers.size()));
}

// The PostScript tokens that a stretch of calls writes into the run's document "t.ps".
inline std::vector<std::string> tokens_of(const std::function<void()>& calls) {
  test_support::LayoutDocument doc("t.ps");
  doc.mark();
  calls();
  return doc.tokens_since();
}

inline int count(const std::vector<std::string>& t, const std::string& what) {
  return static_cast<int>(std::count(t.begin(), t.end(), what));
}

// The fill colours of the figures, in drawing order ("<i> SC FI").
inline std::vector<int> fills(const std::vector<std::string>& t) {
  std::vector<int> out;
  for (std::size_t i = 2; i < t.size(); ++i)
    if (t[i] == "FI" && t[i - 1] == "SC") out.push_back(std::stoi(t[i - 2]));
  return out;
}

inline bool has(const std::vector<std::string>& t, const std::vector<std::string>& seq) {
  return std::search(t.begin(), t.end(), seq.begin(), seq.end()) != t.end();
}

// True when no token of the document is a number PostScript cannot read.
inline bool numbers_only(const std::string& path) {
  for (auto tok : test_support::ps_tokens(test_support::read_file(path))) {
    for (auto& ch : tok) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (tok.find("nan") != std::string::npos || tok.find("inf") != std::string::npos) return false;
  }
  return true;
}

}  // namespace beam_fixture
