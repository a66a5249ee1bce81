// A layout and its traced beam built by hand, as a trace leaves the stores: surfaces,
// one input beam, its ray segments (each starting where its parent ends, the first one
// the zero-length start segment 0 ending on surface 0), split branches by parent, and
// cavity records. The one place where the exporter's tests fill the stores; fixtures
// built here can later be replaced by component data run through the tracer.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>

#include "lucetra/detail/state.hpp"
#include "lucetra/lucetra.hpp"

namespace test_support {

struct SurfaceData {
  double x = 0, y = 0;                 // centre
  double normal_deg = 0;               // normal angle, degrees
  std::string ac = "d";                // action string
  std::string label{};                 // label (stored from the third character of the name)
  char marker = '#';                   // first character of the name
  double R = 0, T = 0;                 // power reflectance and transmittance
  double ct = 0, cs = 0;               // curvature per plane, 1 / layout unit
  double vp = 0;                       // distance of the "v" action
  int grating = 0;                     // first grating record + 1; 0: not a grating
  std::optional<int> cp{};             // component; default: one of its own, numbered as the surface
};

struct HitData {
  int sf = 0;                          // end surface; -4 .. -1 the outside frame
  double rd = 0;                       // hit position along the surface
  char act = ' ';                      // letter of the action that began the segment
  std::optional<int> parent{};         // default: the segment before
  std::optional<double> x{}, y{};      // end point; default: on the surface at rd
  int cp = 0;                          // component the segment runs in
  double w = 0.5;                      // beam radius at both ends, both planes
};

class TracedLayout {
 public:
  // Starts a layout run without plotting, in millimetres.
  explicit TracedLayout(const std::string& units = "mm", const std::string& psout = "t") {
    lucetra::lq_init({.plot = 0, .units = units, .psout = psout});
    store().nsb = 0;                   // a trace counts its split beams from 0
  }

  static lucetra::detail::StoreState& store() { return lucetra::detail::store_state(); }

  // Appends surface ns + 1 and returns its number.
  int surface(const SurfaceData& d) {
    auto& s = store();
    while (s.ns + 1 > s.sf.ubound()) s.sf = lucetra::alloc_sf(s.sf);
    const int k = ++s.ns;
    lucetra::surface& f = s.sf(k);
    f.ac = lucetra::fixed_text(d.ac, lucetra::surface::ac_len);
    f.nm = lucetra::fixed_text(std::string(1, d.marker) + " " + d.label, lucetra::surface::nm_len);
    f.ra = std::sqrt(d.R);
    f.ta = std::sqrt(d.T);
    f.x = d.x, f.y = d.y;
    f.ag = d.normal_deg * std::numbers::pi / 180;
    f.sinag = std::sin(f.ag), f.cosag = std::cos(f.ag);
    f.rd = 25;
    f.c = {d.ct, d.cs};
    f.vp = d.vp;
    f.igr = d.grating;
    f.cp = d.cp.value_or(k);
    return k;
  }
  // Surfaces that only fill numbers up to (and without) n.
  void filler_surfaces(int n) {
    while (store().ns + 1 < n) surface({.x = 1e4, .y = 1e4 + store().ns});
  }

  // Defines the next input beam starting at (x, y) in direction dir_deg with the given
  // power, waist radius and distance from the waist, and its start segment (the next
  // free one; 0 in an empty layout) ending on surface 0.
  int beam(double x, double y, double dir_deg, const std::string& name, double power = 1.0, double w0 = 0.5,
           double z = 0) {
    auto& s = store();
    s.bm = lucetra::alloc_bm(s.bm);
    const int ib = ++s.nb;
    lucetra::input_beam& b = s.bm(ib);
    b.nm = lucetra::fixed_text("#" + name, lucetra::input_beam::nm_len);
    b.a = std::sqrt(power);
    b.x = x, b.y = y, b.ag = dir_deg * std::numbers::pi / 180;
    const int first = next_;
    lucetra::ray_segment& r = segment(first);
    r = {};
    r.a = b.a;
    r.ip = first;
    r.s2 = 0;
    r.x2 = x, r.y2 = y, r.ag = b.ag;
    r.w0 = {w0, w0};
    r.w1 = r.w2 = {w0, w0};
    r.z1 = r.z2 = {z, z};
    b.seg = {first, first};
    beam_ = ib;
    last_ = first;
    ++next_;
    lucetra::detail::trace_stores().irn = first;
    return ib;
  }

  // Appends the next segment of the current beam: from the end of its parent to the surface.
  int hit(const HitData& h) {
    auto& s = store();
    const int m = next_++;
    const int parent = h.parent.value_or(m - 1);
    const lucetra::ray_segment from = s.rs(parent);
    lucetra::ray_segment& r = segment(m);
    r = {};
    r.a = from.a;
    r.ip = parent;
    r.s2 = h.sf;
    r.rd = h.rd;
    r.cp = h.cp;
    double x = 0, y = 0;
    if (s.sf.holds(h.sf)) {
      const lucetra::surface& f = s.sf(h.sf);
      x = f.x - h.rd * std::sin(f.ag), y = f.y + h.rd * std::cos(f.ag);
    }
    r.x2 = h.x.value_or(x), r.y2 = h.y.value_or(y);
    r.ag = std::atan2(r.y2 - from.y2, r.x2 - from.x2);
    if (r.ag >= std::numbers::pi) r.ag -= 2 * std::numbers::pi;
    r.w0 = {h.w, h.w};
    r.w1 = r.w2 = {h.w, h.w};
    r.act.al = h.act;
    s.bm(beam_).seg[1] = m;
    last_ = m;
    lucetra::detail::trace_stores().irn = m;
    return m;
  }

  // A cavity record of the current beam starting at segment start.
  int cavity(int start, double tuning = 0) {
    auto& s = store();
    ++s.mnca;
    s.ca = lucetra::alloc_ca(s.ca);
    lucetra::cavity_data& c = s.ca(s.mnca);
    c.ib = beam_;
    c.irs = start;
    c.dtu = tuning;
    c.isf = s.rs(start).s2;
    return s.mnca;
  }

  // A split record: the branch that splits off at the end of segment `at` and is resumed
  // at segment `start` (0: not traced).
  int split(int at, int start) {
    auto& s = store();
    while (s.nsb + 1 > s.sb.ubound()) s.sb = lucetra::alloc_sb(s.sb);
    const int i = ++s.nsb;
    s.sb(i).irs = at;
    s.sb(i).irn = start;
    return i;
  }

  // A pending-interference record: the first and the second segment (0: still open) and
  // the letter of the action that follows.
  int interference(int first, int second, char act) {
    auto& s = store();
    s.in = lucetra::alloc_in(s.in);
    const int p = s.in.ubound();
    lucetra::pending_interference& rec = s.in(p);
    rec.irs = {first, second};
    rec.isf = s.rs(first).s2;
    rec.act.al = act;
    return p;
  }

  // Sets the medium of component k (the component store grows to hold it).
  void component_medium(int k, int med) {
    auto& s = store();
    while (k > s.cp.ubound()) s.cp = lucetra::alloc_cp(s.cp);
    s.cp(k).med = med;
  }

  int last() const { return last_; }

 private:
  static lucetra::ray_segment& segment(int i) {
    auto& s = store();
    while (i > s.rs.ubound()) s.rs = lucetra::alloc_rs(s.rs);
    return s.rs(i);
  }

  int beam_ = 0;
  int next_ = 0;                       // the first segment of an emptied layout is segment 0
  int last_ = 0;
};

}  // namespace test_support
