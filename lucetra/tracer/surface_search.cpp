// Surface search and volume list: fish, upovs.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "lucetra/detail/geometry.hpp"
#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/gaussian.hpp"
#include "lucetra/store/messages.hpp"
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
  const ray_segment& from = s.rs(t.ir);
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
      if (!(named && du <= tolerance)) continue;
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

namespace {

// One coincident hit as the passes see it: the hit, its surface's component and the action
// letter the surface stands at.
struct Candidate {
  coincident_hit& hit;
  int comp;
  char letter;
};

// What a pass over the coincident hits found.
struct Pick {
  enum Kind { none, chosen, pass_through, again } kind = none;
  int i = -1;  // the chosen hit
};

// The choice of the next surface among the coincident hits of one segment: a fresh scan or
// the group left from the last attempt, then three passes that take the hits in turn.
class Search {
 public:
  explicit Search(trace_state& t)
      : t_(t), s_(store_state()), ts_(trace_stores()), dir_(s_.rs(ts_.irn).ag),
        top_(ts_.nov > 0 ? s_.sb(0).vol(ts_.nov) : 0) {}

  SearchResult run() {
    t_.istop = 1;
    bool restart = true;
    if (t_.act.al == 'h') {
      if (any_available(s_, t_.nis)) restart = false;
    } else {
      if (t_.nis == 0) t_.nss = 0;
      ts_.iss(0) = t_.isf;
    }
    // A group whose members none of the passes can choose would be handed round for ever
    // (a ray leaving a box exactly at a corner): the attempts stop after one per surface
    // searched and two more.
    const int max_attempts = s_.ns - s_.nfos + 1 + 2;
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
      t_.dmin = t_.dnext;
      if (!any_available(s_, t_.nis)) t_.nis = 0;
      if (t_.nis == 0) {
        double best = huge;
        if (!scan(t_, s_, ts_, dir_, best)) return no_hit();
        t_.dseg = -1.0;
        if (restart) t_.nss = 0;
        restart = false;
        for (int i = 0; i <= t_.nis; ++i) skip(t_, s_.is(i).isf);
      } else {
        face_the_ray();
      }

      Pick pick = leaving_bodies();
      if (pick.kind == Pick::again) continue;
      if (pick.kind == Pick::none) pick = without_body();
      if (pick.kind == Pick::none) pick = entering();
      if (pick.kind == Pick::pass_through) return SearchResult::pass_through;
      // A lone frame hit beyond half the tolerance ends the ray there.
      if (pick.kind == Pick::none && t_.nis == 0 && ts_.iss(t_.nss) < 0 && s_.is(0).d > s_.dztol_ / 2)
        pick = {Pick::chosen, 0};
      if (pick.kind == Pick::none) continue;
      return finish(pick.i);
    }
    return no_hit();
  }

 private:
  SearchResult no_hit() {
    lq_msg(1, "Ray segment " + num(t_.ir) + " doesn't hit any target surface!");
    t_.istop = 0;
    return SearchResult::no_hit;
  }

  // The hit i while it is still to be chosen from; nothing once taken or dropped.
  std::optional<Candidate> candidate(int i) {
    coincident_hit& h = s_.is(i);
    if (h.isf <= 0) return std::nullopt;
    const surface& f = s_.sf(h.isf);
    return Candidate{h, f.cp, letter_at(f)};
  }
  bool has_body(int c) const { return s_.cp(c).med >= 0; }
  static void take(Candidate& c) { c.hit.isf = -c.hit.isf; }
  Pick through(const Candidate& c) {
    t_.isf = -c.hit.isf;
    return {Pick::pass_through};
  }

  // The group left from the last attempt, seen along the ray's direction: surfaces it grazes
  // or that face away from it drop out.
  void face_the_ray() {
    const double cd = std::cos(dir_), sd = std::sin(dir_);
    for (int i = 0; i <= t_.nis; ++i) {
      coincident_hit& h = s_.is(i);
      if (h.isf <= 0) continue;
      const surface& f = s_.sf(h.isf);
      const double c = cd * f.cosag + sd * f.sinag;
      if (std::abs(c) < grazing_limit || h.dn * c > 0) h.isf = -h.isf;
      h.cs = c;
    }
  }

  // Surfaces of the group's component still to be chosen from, frames aside.
  int open_of(int comp) const {
    int open = 0;
    for (int j = 0; j <= t_.nis; ++j)
      if (s_.is(j).isf > 0 && !s_.is(j).frame && s_.sf(s_.is(j).isf).cp == comp) ++open;
    return open;
  }

  // Leaving surfaces of bodies, in ascending order.
  Pick leaving_bodies() {
    Pick pick;
    bool nonn = false;
    for (int i = 0; i <= t_.nis; ++i) {
      std::optional<Candidate> c = candidate(i);
      if (!c || c->hit.cs > 0 || !has_body(c->comp)) continue;
      if (open_of(c->comp) >= 2) continue;
      take(*c);
      if (c->letter == 'h') {
        if (c->comp >= top_) {
          // Surfaces taken before it, other than those passed through, are chosen from again.
          for (int j = 0; j < i; ++j) {
            coincident_hit& e = s_.is(j);
            if (!e.frame && e.isf < 0 && letter_at(s_.sf(-e.isf)) != 'h') e.isf = -e.isf;
          }
          return through(*c);
        }
        if (t_.nis == 0) return {Pick::again};
        continue;
      }
      if (s_.rs.holds(0) && s_.rs(0).cp < 0 && ts_.nov == 1) {
        // The component around the input medium is identified.
        s_.rs(0).cp = 0;
        s_.rs(ts_.irn).cp = c->comp;
        s_.sb(0).vol(1) = c->comp;
      } else if (top_ == 0 && c->letter != 'n') {
        continue;
      }
      if (c->letter == 'n') {
        if (nonn) continue;
      } else {
        nonn = true;
      }
      if (c->comp < top_) {
        if (in_volume_list(s_, ts_, c->comp)) upovs(t_, c->comp, -1);
      } else {
        pick = {Pick::chosen, i};
      }
    }
    return pick;
  }

  // Surfaces of components without body, in descending order.
  Pick without_body() {
    Pick pick;
    for (int i = t_.nis; i >= 0; --i) {
      std::optional<Candidate> c = candidate(i);
      if (!c || has_body(c->comp)) continue;
      take(*c);
      if (c->letter == 'h') {
        if (c->comp >= top_) return through(*c);
        continue;
      }
      if (c->comp > top_) {
        pick = {Pick::chosen, i};
        if (c->letter == 'n') break;
        top_ = std::numeric_limits<int>::max();
      }
    }
    return pick;
  }

  // Entering surfaces, in descending order.
  Pick entering() {
    for (int i = t_.nis; i >= 0; --i) {
      std::optional<Candidate> c = candidate(i);
      if (!c || c->hit.cs < 0) continue;
      take(*c);
      if (c->letter == 'h') {
        if (c->comp >= top_) return through(*c);
        continue;
      }
      if (c->hit.cs > 0) {
        if (c->comp > top_) return {Pick::chosen, i};
        if (c->letter != 'n' && !in_volume_list(s_, ts_, c->comp)) upovs(t_, c->comp, +1);
      }
    }
    return {};
  }

  // The chosen surface becomes the end of segment irn.
  SearchResult finish(int chosen) {
    const coincident_hit& h = s_.is(chosen);
    t_.isf = h.frame ? h.isf : std::abs(h.isf);
    const surface& f = s_.sf(t_.isf);
    ray_segment& seg = s_.rs(ts_.irn);
    seg.s2 = t_.isf;
    seg.x2 = f.x + f.cosag * h.xh - f.sinag * h.yh;
    seg.y2 = f.y + f.sinag * h.xh + f.cosag * h.yh;
    seg.rd = h.yh;
    seg.dn = h.xh;
    if (t_.dseg < 0) {
      t_.dseg = t_.dnext;
    } else {
      const double l = t_.dseg;
      for (int i = chosen + 1; i <= t_.nis; ++i) s_.is(i).d = std::max(s_.is(i).d - l, 0.0);
      t_.dseg = std::max(h.d - l, 0.0);
    }
    t_.dnext = s_.dztol_ / 2;
    t_.istop = 0;
    return SearchResult::hit;
  }

  trace_state& t_;
  StoreState& s_;
  TraceStores& ts_;
  const double dir_;  // direction of segment irn
  int top_;           // innermost component of the volume list; raised past every one by a component without body
};

}  // namespace

SearchResult fish(trace_state& t) { return Search(t).run(); }

}  // namespace lucetra::detail
