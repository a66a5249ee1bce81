// Closing of a component: its surfaces are joined end to end where they meet,
// flat closing surfaces bridge the remaining gaps, the ring through the primary
// surface is checked, and the interior is filled in the layout frames that hold
// the primary surface.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "lucetra/detail/state.hpp"
#include "lucetra/outline/plosic.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"
#include "lucetra/reader/detail/surfaces.hpp"
#include "lucetra/store/frame_surfaces.hpp"
#include "lucetra/store/messages.hpp"

namespace lucetra::detail {
namespace {

// Two ends meet when the square of their distance is below this (layout units squared).
constexpr double join_limit = 1e-8;

// The action of a closing surface.
std::string closing_action(char setting, double csre, double cstr) {
  if (setting != 'a') return std::string(1, setting);
  if (csre == 0.0 && cstr == 0.0) return "d";
  if (csre == 0.0) return "t";
  if (cstr == 0.0) return "r";
  return cstr < csre ? "{str}" : "{srt}";
}

// A flat surface from point a (its first end) to point b (its second end).
int add_closing_surface(const Reading& reading, int primary, double ax, double ay, double bx, double by) {
  StoreState& s = store_state();
  ++s.ns;
  if (!s.sf.holds(s.ns)) s.sf = alloc_sf(s.sf);
  surface& f = s.sf(s.ns);
  // The numbers of a fresh record; the texts are set in full below.
  static constexpr surface_numbers fresh{};
  static_cast<surface_numbers&>(f) = fresh;
  f.lp.assign(surface::lp_len, ' ');
  f.cp = s.sf(primary).cp;
  f.x = (ax + bx) / 2.0;
  f.y = (ay + by) / 2.0;
  f.ag = std::atan2(ax - bx, by - ay);
  f.sinag = std::sin(f.ag);
  f.cosag = std::cos(f.ag);
  f.rd = std::hypot(ax - bx, ay - by) / 2.0;
  f.c = {0.0, 0.0};
  f.vp = 0.0;
  f.xo = {f.x, f.x + f.rd * f.sinag, f.x - f.rd * f.sinag};
  f.yo = {f.y, f.y - f.rd * f.cosag, f.y + f.rd * f.cosag};
  f.ac = closing_action(reading.closing_action, s.csre, s.cstr);
  f.ra = complex(std::sqrt(std::max(s.csre, 0.0)), 0.0);
  f.ta = complex(std::sqrt(std::max(s.cstr, 0.0)), 0.0);
  f.lc = reading.line_colour;
  f.nm = s.sf(primary).nm;  // the primary's name with "-" for its marker
  if (!f.nm.empty()) f.nm[0] = '-';
  f.fl.assign(surface::fl_len, ' ');
  set_fc(s.ns, s.ns);
  return s.ns;
}

// Joins the ends of the component's n surfaces (from surface primary on) and closes the
// gaps; returns the number of closing surfaces added.
int join_ends(Reading& reading, int primary, int n) {
  StoreState& s = store_state();
  std::vector<Reading::SurfaceLinks>& links = reading.links;
  int closing = 0;
  // Every pass joins or bridges one free second end, and there are n of them.
  const int max_passes = n + 1;
  for (int pass = 0; pass < max_passes; ++pass) {
    double best = std::numeric_limits<double>::max();
    int bi = -1, bj = -1;
    bool joined = false;
    for (int i = 0; i < n && !joined; ++i) {
      if (links[i].second != 0) continue;
      const surface& a = s.sf(primary + i);
      for (int j = 0; j < n; ++j) {
        if (j == i || links[j].first != 0) continue;
        const surface& b = s.sf(primary + j);
        const double dx = a.xo[2] - b.xo[1], dy = a.yo[2] - b.yo[1];
        const double d = dx * dx + dy * dy;
        if (d < join_limit) {
          links[i].second = primary + j;
          links[j].first = primary + i;
          joined = true;
          break;
        }
        if (d + join_limit < best) {
          best = d;
          bi = i;
          bj = j;
        }
      }
    }
    if (joined) continue;
    if (bi < 0) break;
    const surface& a = s.sf(primary + bi);
    const surface& b = s.sf(primary + bj);
    const double ax = a.xo[2], ay = a.yo[2], bx = b.xo[1], by = b.yo[1];
    const int k = add_closing_surface(reading, primary, ax, ay, bx, by);
    const auto e = static_cast<std::size_t>(k - primary);  // its entry: n and up
    if (links.size() <= e) links.resize(e + 1);
    links[e] = {primary + bi, primary + bj};
    links[bi].second = k;
    links[bj].first = k;
    ++closing;
  }
  return closing;
}

// The surface joined to the first end of surface isf (0: free).
int before(const Reading& reading, int primary, int isf) {
  return reading.links[static_cast<std::size_t>(isf - primary)].first;
}

void fill_interior(const Reading& reading, int primary, int m) {
  StoreState& s = store_state();
  const OpenComponent& c = reading.open;
  int k1 = 1, k2 = s.nfrm;
  if (reading.frame && *reading.frame != 0) k1 = k2 = *reading.frame;
  DrawingState& d = drawing_state();
  const int kept_frame = d.ifrm;
  for (int k = std::max(k1, 1); k <= std::min(k2, s.nfrm); ++k) {
    if (s.sf(primary).fl.find(static_cast<char>(64 + k)) == std::string::npos) continue;
    d.ifrm = k;
    int colour = c.icc;
    if (c.type == 'h' && s.fr.holds(k)) colour = s.fr(k).bg;
    plosic(primary, {.mode = 'b'});
    int at = before(reading, primary, primary);
    // The ring has m surfaces: the primary and m - 1 more.
    for (int step = 1; step < m - 1 && before(reading, primary, at) != primary; ++step) {
      plosic(at, {.mode = 'c'});
      at = before(reading, primary, at);
    }
    PlosicArgs last{.mode = 'e'};
    if (colour >= 0)
      last.fill = colour;
    else
      last.lw = 0.0;
    plosic(at, last);
  }
  d.ifrm = kept_frame;
}

}  // namespace

void close_component(Reading& reading) {
  OpenComponent& c = reading.open;
  StoreState& s = store_state();
  const int n = c.n;
  if (n <= 0) {
    c.icc = reading.icc;
    return;
  }
  if (n == 1) {
    if (!c.closed_by_line && s.cp.holds(c.number)) s.cp(c.number).med = -1;
    c.icc = reading.icc;
    return;
  }
  const int primary = s.ns - n + 1;
  if (primary < 1 || !s.sf.holds(primary)) {  // the layout was emptied under the open component
    c.n = 0;
    c.icc = reading.icc;
    return;
  }
  reading.links.assign(static_cast<std::size_t>(n), {});
  const int m = n + join_ends(reading, primary, n);

  // Ring check: m steps backwards along first ends lead round to the primary.
  bool ring = true;
  int at = primary;
  for (int step = 1; step <= m; ++step) {
    at = before(reading, primary, at);
    if (at == 0 || (at == primary && step < m)) {
      ring = false;
      break;
    }
  }
  if (!ring || at != primary) {
    std::string text = "Completion of component '";
    text += rtrim(s.sf(primary).nm);
    text += "' failed! Interior not plotted.";
    lq_msg(1, found_message(text, reading.location()));
    c.n = 0;
    c.icc = reading.icc;
    return;
  }
  fill_interior(reading, primary, m);
  c.n = 0;
  c.icc = reading.icc;
}

}  // namespace lucetra::detail
