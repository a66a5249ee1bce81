// Surface search and volume list: fish, upovs.
#include <algorithm>
#include <cmath>
#include <limits>

#include "lucetra/detail/geometry.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/run.hpp"
#include "lucetra/tracer/detail/gaussian.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

bool is_outside_frame(int s) { return s >= -4 && s <= -1; }

char letter_at(const surface& f) {
  return f.k >= 1 && f.k <= static_cast<int>(f.ac.size()) ? f.ac[static_cast<std::size_t>(f.k - 1)] : ' ';
}

bool in_volume_list(const StoreState& s, const TraceStores& ts, int c) {
  for (int i = 1; i <= ts.nov; ++i)
    if (s.sb(0).vol(i) == c) return true;
  return false;
}

bool any_available(const StoreState& s, int nis) {
  for (int i = 0; i <= nis; ++i)
    if (s.is(i).isf > 0) return true;
  return false;
}

// Appends surface n to the skip list, doubling it when full.
void skip(trace_state& t, int n) {
  auto& ts = trace_stores();
  t.nss += 1;
  if (t.nss > ts.mnsk) {
    ts.mnsk *= 2;
    ts.iss = qvutil::alloc_iv(ts.iss, ts.mnsk, -1);
  }
  ts.iss(t.nss) = n;
}

bool skipped(const TraceStores& ts, int nss, int n) {
  for (int i = -1; i <= nss; ++i)
    if (ts.iss(i) == n) return true;
  return false;
}

// One fresh scan of every surface from nfos up; false when nothing was hit.
bool scan(trace_state& t, StoreState& s, TraceStores& ts, double dir, double& best) {
  const double cd = std::cos(dir), sd = std::sin(dir);
  const ray_segment& from = s.rs(s.ir);
  const double x0 = from.x2 + t.doff[0], y0 = from.y2 + t.doff[1];
  const std::string_view beam_name = s.bm(ts.ib_).nm;
  t.nis = -1;
  for (int n = s.nfos; n <= s.ns; ++n) {
    if (skipped(ts, t.nss, n)) continue;
    const surface& f = s.sf(n);
    const double c = cd * f.cosag + sd * f.sinag;    // cos(direction - normal)
    if (std::abs(c) < grazing_limit) continue;
    if (is_outside_frame(n) && c < 0) continue;       // met only by a ray leaving the layout
    const double dx = x0 - f.x, dy = y0 - f.y;
    const double p = dx * f.cosag + dy * f.sinag;      // along the normal
    const double q = dy * f.cosag - dx * f.sinag;      // along the surface
    const double sn = sd * f.cosag - cd * f.sinag;     // sin(direction - normal)
    const Intersection hit = insect(p, q, sn / c, f.c[0]);
    if (hit.n == 0 || std::abs(hit.y) > f.rd) continue;
    const double du = p - hit.x;
    const double d = std::sqrt(du * du + (q - hit.y) * (q - hit.y));
    t.dseg = d;
    if (c * du > 0) {
      // Behind the start point: only the surface the beam starts on by name.
      const bool named = !qvutil::trim_right(f.nm).empty() &&
                         blank_equal(f.nm, std::string_view(beam_name).substr(std::min<std::size_t>(1, beam_name.size())));
      if (!(named && du <= tiny)) continue;
    }
    if (!(t.dmin <= d && d <= best + s.dztol_)) continue;
    if (d < best - s.dztol_) {
      t.nis = 0;
      best = d;
      t.dnext = d;
    } else {
      if (d < best) {
        best = d;
        t.dnext = d;
        for (int i = 0; i <= t.nis; ++i)
          if (s.is(i).isf > 0 && s.is(i).d > d + s.dztol_) s.is(i).isf = -s.is(i).isf;
      }
      const coincident_hit& last = s.is(t.nis);
      const bool overwrite = last.frame ? last.isf < -4 : last.isf < 0;
      if (!overwrite) {
        t.nis += 1;
        if (t.nis > s.mnis) s.is = alloc_is(s.is);
      }
    }
    s.is(t.nis) = {n, c, d, du, hit.x, hit.y, n < 0};
  }
  return t.nis >= 0;
}

}  // namespace

void upovs(trace_state& t, int c, int step) {
  auto& s = store_state();
  auto& ts = trace_stores();
  auto& vol = s.sb(0).vol;
  if (step >= 1) {
    t.mnov = vol.ubound();
    if (ts.nov >= t.mnov) vol = qvutil::alloc_iv(vol, std::max(2 * t.mnov, 1), 0);
    int i = ts.nov;
    while (i >= 1 && vol(i) > c) {
      vol(i + 1) = vol(i);
      --i;
    }
    vol(i + 1) = c;
  } else {
    for (int i = 2; i <= ts.nov; ++i)
      if (vol(i) > c) vol(i - 1) = vol(i);
  }
  ts.nov += step;
}

SearchResult fish(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  t.istop = 1;
  const double dir = s.rs(ts.irn).ag;
  int top = ts.nov > 0 ? s.sb(0).vol(ts.nov) : 0;
  bool restart = true;
  if (t.act.al == 'h') {
    if (any_available(s, t.nis)) restart = false;
  } else {
    if (t.nis == 0) t.nss = 0;
    ts.iss(0) = t.isf;
  }

  const auto no_hit = [&] {
    lq_msg(1, "Ray segment " + num(s.ir) + " doesn't hit any target surface!");
    t.istop = 0;
    return SearchResult::no_hit;
  };
  const auto take = [&](int i) { s.is(i).isf = -s.is(i).isf; };
  const auto comp_of = [&](int i) { return s.sf(std::abs(s.is(i).isf)).cp; };
  const auto letter_of = [&](int i) { return letter_at(s.sf(std::abs(s.is(i).isf))); };
  const auto has_body = [&](int c) { return s.cp(c).med >= 0; };

  // A group whose members none of the passes can choose would be handed round for ever
  // (a ray leaving a box exactly at a corner): the attempts stop after one per surface
  // searched and two more.
  const int max_attempts = s.ns - s.nfos + 1 + 2;
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    double best = huge;
    t.dmin = t.dnext;
    if (!any_available(s, t.nis)) t.nis = 0;

    if (t.nis == 0) {
      if (!scan(t, s, ts, dir, best)) return no_hit();
      t.dseg = -1.0;
      if (restart) t.nss = 0;
      restart = false;
      for (int i = 0; i <= t.nis; ++i) skip(t, s.is(i).isf);
    } else {
      const double cd = std::cos(dir), sd = std::sin(dir);
      for (int i = 0; i <= t.nis; ++i) {
        coincident_hit& h = s.is(i);
        if (h.isf <= 0) continue;
        const surface& f = s.sf(h.isf);
        const double c = cd * f.cosag + sd * f.sinag;
        if (std::abs(c) < grazing_limit || h.dn * c > 0) h.isf = -h.isf;
        h.cs = c;
      }
    }

    int chosen = -1;
    bool nonn = false;
    bool new_attempt = false;
    // Pass 1: leaving surfaces of bodies, in ascending order.
    for (int i = 0; i <= t.nis && !new_attempt; ++i) {
      const coincident_hit& h = s.is(i);
      if (h.isf <= 0 || h.cs > 0 || !has_body(comp_of(i))) continue;
      const int comp = comp_of(i);
      int open = 0;
      for (int j = 0; j <= t.nis; ++j)
        if (s.is(j).isf > 0 && !s.is(j).frame && s.sf(s.is(j).isf).cp == comp) ++open;
      if (open >= 2) continue;
      take(i);
      const char l = letter_of(i);
      if (l == 'h') {
        if (comp >= top) {
          for (int j = 0; j < i; ++j) {
            coincident_hit& e = s.is(j);
            if (!e.frame && e.isf < 0 && letter_at(s.sf(-e.isf)) != 'h') e.isf = -e.isf;
          }
          t.isf = -s.is(i).isf;
          return SearchResult::pass_through;
        }
        if (t.nis == 0) new_attempt = true;
        continue;
      }
      if (s.rs.holds(0) && s.rs(0).cp < 0 && ts.nov == 1) {
        // The component around the input medium is identified.
        s.rs(0).cp = 0;
        s.rs(ts.irn).cp = comp;
        s.sb(0).vol(1) = comp;
      } else if (top == 0 && l != 'n') {
        continue;
      }
      if (l == 'n') {
        if (nonn) continue;
      } else {
        nonn = true;
      }
      if (comp < top) {
        if (in_volume_list(s, ts, comp)) upovs(t, comp, -1);
      } else {
        chosen = i;
      }
    }
    if (new_attempt) continue;
    // Pass 2: surfaces of components without body, in descending order.
    if (chosen < 0) {
      for (int i = t.nis; i >= 0; --i) {
        if (s.is(i).isf <= 0 || has_body(comp_of(i))) continue;
        const int comp = comp_of(i);
        take(i);
        const char l = letter_of(i);
        if (l == 'h') {
          if (comp >= top) {
            t.isf = -s.is(i).isf;
            return SearchResult::pass_through;
          }
          continue;
        }
        if (comp > top) {
          chosen = i;
          if (l == 'n') break;
          top = std::numeric_limits<int>::max();
        }
      }
    }
    // Pass 3: entering surfaces, in descending order.
    if (chosen < 0) {
      for (int i = t.nis; i >= 0; --i) {
        const coincident_hit& h = s.is(i);
        if (h.isf <= 0 || h.cs < 0) continue;
        const int comp = comp_of(i);
        take(i);
        const char l = letter_of(i);
        if (l == 'h') {
          if (comp >= top) {
            t.isf = -s.is(i).isf;
            return SearchResult::pass_through;
          }
          continue;
        }
        if (s.is(i).cs > 0) {
          if (comp > top) {
            chosen = i;
            break;
          }
          if (l != 'n' && !in_volume_list(s, ts, comp)) upovs(t, comp, +1);
        }
      }
    }
    // A lone frame hit beyond half the tolerance ends the ray there.
    if (chosen < 0 && t.nis == 0 && ts.iss(t.nss) < 0 && s.is(0).d > s.dztol_ / 2) chosen = 0;
    if (chosen < 0) continue;

    // Finish: the chosen surface becomes the end of segment irn.
    const coincident_hit& h = s.is(chosen);
    t.isf = h.frame ? h.isf : std::abs(h.isf);
    const surface& f = s.sf(t.isf);
    ray_segment& seg = s.rs(ts.irn);
    seg.s2 = t.isf;
    seg.x2 = f.x + f.cosag * h.xh - f.sinag * h.yh;
    seg.y2 = f.y + f.sinag * h.xh + f.cosag * h.yh;
    seg.rd = h.yh;
    seg.dn = h.xh;
    if (t.dseg < 0) {
      t.dseg = t.dnext;
    } else {
      const double l = t.dseg;
      for (int i = chosen + 1; i <= t.nis; ++i) s.is(i).d = std::max(s.is(i).d - l, 0.0);
      t.dseg = std::max(h.d - l, 0.0);
    }
    t.dnext = s.dztol_ / 2;
    t.istop = 0;
    return SearchResult::hit;
  }
  return no_hit();
}

}  // namespace lucetra::detail
