// Contour plots: each grid cell split into four triangles around its centre, a case
// table choosing the segment of each triangle, the segments of a level joined into
// polylines and drawn with ps_plot, stroked or filled, with palettes and a colour bar.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "qvplot/axes.hpp"
#include "qvplot/colours.hpp"
#include "qvplot/contour.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/figure.hpp"
#include "qvplot/detail/contour.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvplot/plot.hpp"
#include "qvplot/primitives.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

namespace detail {
namespace {

bool within(double x, double y, double px, double py, const JoinLimits& l) {
  return std::fabs(x - px) < l.tx && std::fabs(y - py) < l.ty;
}

// The ends of the segments sorted into square buckets of twice the tolerances, so that
// two ends that meet lie in the same or in neighbouring buckets. Without it (tolerances
// of 0, or coordinates too far out for whole bucket numbers) every segment is searched.
class EndIndex {
 public:
  EndIndex(std::span<const ContourSegment> segs, const JoinLimits& l) : lim_(l) {
    usable_ = l.tx > 0 && l.ty > 0 && std::isfinite(l.tx) && std::isfinite(l.ty);
    if (!usable_) return;
    entries_.reserve(2 * segs.size());
    for (std::size_t s = 0; s < segs.size(); ++s) {
      Key a, b;
      if (!key(segs[s].xa, segs[s].ya, a) || !key(segs[s].xb, segs[s].yb, b)) {
        usable_ = false;
        entries_.clear();
        return;
      }
      entries_.push_back({a, static_cast<int>(s)});
      if (!(b == a)) entries_.push_back({b, static_cast<int>(s)});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& p, const Entry& q) { return p.k < q.k || (p.k == q.k && p.seg < q.seg); });
  }
  bool usable() const { return usable_; }

  // Segments with an end in the buckets around (x, y), each at most once per bucket.
  template <class F>
  void around(double x, double y, F&& visit) const {
    Key c;
    if (!key(x, y, c)) return;
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      Key lo{c.x + dx, c.y - 1};
      auto it = std::lower_bound(entries_.begin(), entries_.end(), lo,
                                 [](const Entry& e, const Key& k) { return e.k < k; });
      for (; it != entries_.end() && it->k.x == c.x + dx && it->k.y <= c.y + 1; ++it) visit(it->seg);
    }
  }

 private:
  struct Key {
    std::int64_t x = 0, y = 0;
    bool operator<(const Key& o) const { return x < o.x || (x == o.x && y < o.y); }
    bool operator==(const Key& o) const { return x == o.x && y == o.y; }
  };
  struct Entry {
    Key k;
    int seg = 0;
  };
  bool key(double x, double y, Key& k) const {
    // Bucket numbers stay well inside the exact integers of a double.
    constexpr double limit = 0x1p50;
    double qx = std::floor((x - lim_.x1) / (2 * lim_.tx)), qy = std::floor((y - lim_.y1) / (2 * lim_.ty));
    if (!(std::fabs(qx) < limit) || !(std::fabs(qy) < limit)) return false;
    k.x = static_cast<std::int64_t>(qx);
    k.y = static_cast<std::int64_t>(qy);
    return true;
  }
  JoinLimits lim_;
  bool usable_ = false;
  std::vector<Entry> entries_;
};

class Joiner {
 public:
  Joiner(std::span<const ContourSegment> segs, const JoinLimits& l, const std::function<void(const Polyline&)>& draw)
      : segs_(segs), lim_(l), draw_(draw), used_(segs.size(), false), index_(segs, l) {}

  void run() {
    const int count = static_cast<int>(segs_.size());
    // Lines that end on the border: they start there.
    for (int s = 0; s < count; ++s) {
      if (used_[static_cast<std::size_t>(s)]) continue;
      const ContourSegment& g = segs_[static_cast<std::size_t>(s)];
      const bool hits[8] = {std::fabs(g.xa - lim_.x1) < lim_.tx, std::fabs(g.xb - lim_.x1) < lim_.tx,
                            std::fabs(g.xa - lim_.xn) < lim_.tx, std::fabs(g.xb - lim_.xn) < lim_.tx,
                            std::fabs(g.ya - lim_.y1) < lim_.ty, std::fabs(g.yb - lim_.y1) < lim_.ty,
                            std::fabs(g.ya - lim_.yn) < lim_.ty, std::fabs(g.yb - lim_.yn) < lim_.ty};
      for (int h = 0; h < 8; ++h) {
        if (hits[h]) {
          concat(s, h % 2 == 0);
          break;
        }
      }
    }
    // Closed lines.
    for (int s = 0; s < count; ++s)
      if (!used_[static_cast<std::size_t>(s)]) concat(s, true);
  }

 private:
  // Whether segment s meets the point (x, y), and at which end (A tested first).
  int meets(int s, double x, double y) const {
    const ContourSegment& g = segs_[static_cast<std::size_t>(s)];
    if (within(g.xa, g.ya, x, y, lim_)) return 1;
    if (within(g.xb, g.yb, x, y, lim_)) return 2;
    return 0;
  }

  // The next segment for the point (x, y): the first unused one that meets it, counting
  // on from `after` and wrapping round; -1 when there is none. `end` gets the meeting end.
  int next(int after, double x, double y, int& end) const {
    const int count = static_cast<int>(segs_.size());
    int best = -1, best_rank = count, best_end = 0;
    auto consider = [&](int s) {
      if (used_[static_cast<std::size_t>(s)]) return;
      int rank = s > after ? s - after - 1 : s + count - after - 1;
      if (rank >= best_rank) return;
      int e = meets(s, x, y);
      if (e != 0) best = s, best_rank = rank, best_end = e;
    };
    if (index_.usable()) {
      index_.around(x, y, consider);
    } else {
      for (int s = 0; s < count; ++s) consider(s);
    }
    end = best_end;
    return best;
  }

  void concat(int s, bool from_a) {
    used_[static_cast<std::size_t>(s)] = true;
    const ContourSegment& g = segs_[static_cast<std::size_t>(s)];
    line_.clear();
    if (from_a) {
      line_.push_back({g.xa, g.ya});
      line_.push_back({g.xb, g.yb});
    } else {
      line_.push_back({g.xb, g.yb});
      line_.push_back({g.xa, g.ya});
    }
    // Each step takes one segment, so the line ends after at most all of them.
    int after = -1, end = 0;
    for (std::size_t steps = 0; steps < segs_.size(); ++steps) {
      int t = next(after, line_.back()[0], line_.back()[1], end);
      if (t < 0) break;
      used_[static_cast<std::size_t>(t)] = true;
      const ContourSegment& h = segs_[static_cast<std::size_t>(t)];
      if (end == 1) {
        line_.push_back({h.xb, h.yb});
      } else {
        line_.push_back({h.xa, h.ya});
      }
      after = t;
    }
    draw_(line_);
  }

  std::span<const ContourSegment> segs_;
  JoinLimits lim_;
  const std::function<void(const Polyline&)>& draw_;
  std::vector<bool> used_;
  EndIndex index_;
  Polyline line_;
};

}  // namespace

void join_segments(std::span<const ContourSegment> segments, const JoinLimits& lim,
                   const std::function<void(const Polyline&)>& draw) {
  Joiner(segments, lim, draw).run();
}

}  // namespace detail

namespace {

void no_memory() { detail::fatal("Allocation of the work arrays of the contour plot failed!"); }

std::string count_text(long long n) { return std::string(qvutil::trim_right(qvutil::i2c(static_cast<int>(n)))); }

// Fill colour of palette type 1 or 2 at position t (0 to 255).
std::array<double, 3> palette_colour(int type, int t) {
  auto clamp = [](double v, double hi) { return std::clamp(v, 0.0, hi); };
  const double T = t;
  if (type == 1)
    return {clamp(t <= 192 ? T / 64 - 1.5 : 3.3 - T / 90, 1.0), clamp(t <= 128 ? T / 64 - 0.5 : 3.5 - T / 64, 0.95),
            clamp(t <= 64 ? T / 64 + 0.5 : 2.5 - T / 64, 1.0)};
  return {clamp(t <= 64 ? T / 128 : T / 320 + 0.3, 1.0), clamp((T - 128) / 128, 1.0),
          clamp(t <= 64 ? T / 64 : 2 - T / 64, 0.8)};
}

// The segments of one level in the prepared grid zg (nx by ny, first index fastest).
void level_segments(const std::vector<double>& zg, const std::vector<double>& xs, const std::vector<double>& ys,
                    int nx, int ny, double level, std::vector<detail::ContourSegment>& out) {
  constexpr int im[4] = {0, 1, 1, 0}, jm[4] = {0, 0, 1, 1};
  const auto at = [&](int i, int j) { return zg[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * j]; };
  double h[5], vx[5], vy[5];
  int sg[5];
  for (int j = ny - 2; j >= 0; --j) {
    for (int i = 0; i + 1 < nx; ++i) {
      const double c1 = at(i, j), c2 = at(i + 1, j), c3 = at(i + 1, j + 1), c4 = at(i, j + 1);
      const double dmin = std::min(std::min(c1, c2), std::min(c3, c4));
      const double dmax = std::max(std::max(c1, c2), std::max(c3, c4));
      if (!(dmin <= level && level < dmax)) continue;
      for (int m = 4; m >= 1; --m) {
        const int ci = i + im[m - 1], cj = j + jm[m - 1];
        h[m] = at(ci, cj) - level;
        vx[m] = xs[static_cast<std::size_t>(ci)];
        vy[m] = ys[static_cast<std::size_t>(cj)];
      }
      h[0] = 0.25 * (h[1] + h[2] + h[3] + h[4]);
      // Heights near the largest real: the sum of quarters cannot overflow.
      if (!std::isfinite(h[0])) h[0] = 0.25 * h[1] + 0.25 * h[2] + 0.25 * h[3] + 0.25 * h[4];
      vx[0] = 0.5 * (xs[static_cast<std::size_t>(i)] + xs[static_cast<std::size_t>(i) + 1]);
      vy[0] = 0.5 * (ys[static_cast<std::size_t>(j)] + ys[static_cast<std::size_t>(j) + 1]);
      for (int m = 0; m < 5; ++m) sg[m] = h[m] > 0 ? 1 : h[m] < 0 ? -1 : 0;
      for (int m = 1; m <= 4; ++m) {
        const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
        const int c = detail::contour_cases[static_cast<std::size_t>(9 * (sg[m1] + 1) + 3 * (sg[m2] + 1) + (sg[m3] + 1))];
        if (c == 0) continue;
        // The level's crossing on the side p-q.
        auto cross = [&](int p, int q, double& x, double& y) {
          x = (h[q] * vx[p] - h[p] * vx[q]) / (h[q] - h[p]);
          y = (h[q] * vy[p] - h[p] * vy[q]) / (h[q] - h[p]);
          if (std::isfinite(x) && std::isfinite(y)) return;
          // The products overflowed while the crossing lies between the two vertices: the
          // same point as the fraction t of the way from p to q, every term bounded.
          const double t = (0.5 * h[p]) / (0.5 * h[p] - 0.5 * h[q]);
          x = (1 - t) * vx[p] + t * vx[q];
          y = (1 - t) * vy[p] + t * vy[q];
        };
        detail::ContourSegment s;
        switch (c) {
          case 1: s = {vx[m1], vy[m1], vx[m2], vy[m2]}; break;
          case 2: s = {vx[m2], vy[m2], vx[m3], vy[m3]}; break;
          case 3: s = {vx[m3], vy[m3], vx[m1], vy[m1]}; break;
          case 4: s.xa = vx[m1], s.ya = vy[m1], cross(m2, m3, s.xb, s.yb); break;
          case 5: s.xa = vx[m2], s.ya = vy[m2], cross(m3, m1, s.xb, s.yb); break;
          case 6: s.xa = vx[m3], s.ya = vy[m3], cross(m1, m2, s.xb, s.yb); break;
          case 7: cross(m1, m2, s.xa, s.ya), cross(m2, m3, s.xb, s.yb); break;
          case 8: cross(m2, m3, s.xa, s.ya), cross(m3, m1, s.xb, s.yb); break;
          default: cross(m3, m1, s.xa, s.ya), cross(m1, m2, s.xb, s.yb); break;
        }
        out.push_back(s);
      }
    }
  }
}

}  // namespace

void ps_contour(int n, int nx, int ny, std::span<const double> z, std::span<const double> levels,
                const PsContourArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_CONTOUR");
  if (!detail::require_frame(n)) return;
  const frame_rec f = fr(n);

  // The tables handed in must hold what the grid size says.
  const long long cells = nx > 0 && ny > 0 ? static_cast<long long>(nx) * ny : 0;
  if (static_cast<long long>(z.size()) < cells) {
    detail::fatal("Array of grid values holds fewer than " + count_text(cells) + " values!");
    return;
  }
  if (!a.x.empty() && static_cast<long long>(a.x.size()) < nx) {
    detail::fatal("Array of x coordinates holds fewer than " + count_text(nx) + " values!");
    return;
  }
  if (!a.y.empty() && static_cast<long long>(a.y.size()) < ny) {
    detail::fatal("Array of y coordinates holds fewer than " + count_text(ny) + " values!");
    return;
  }
  const int ptype = a.ptype.value_or(0);
  if (ptype < 0 || ptype > 2) {
    detail::fatal("There is no color palette of type '" + detail::inum(ptype) + "'!");
    return;
  }
  if (nx < 2 || ny < 2) {
    ps_msg(1, "Grid of nx = " + detail::inum(nx) + ", ny = " + detail::inum(ny) +
                  " points has no cell!  Nothing is drawn.");
    return;
  }
  const int nb = static_cast<int>(levels.size()) - 1;
  if (ptype != 0 && nb < 1) {
    ps_msg(1, "A color palette needs at least two contour levels!  Nothing is drawn.");
    return;
  }
  const bool fill = !a.fills.empty() || ptype != 0;
  // The colour bar's width must be drawable (0, or one up to the tiny length, means none);
  // one that is not loses the bar, not the plot.
  double bar = a.bar.value_or(0.0);
  if (ptype != 0 && a.bar && *a.bar != 0.0 &&
      detail::ScaleCheck{}("bar", std::fabs(*a.bar), detail::state().gsf).refused("No colour bar drawn."))
    bar = 0.0;

  std::vector<double> xs, ys, zg;
  std::vector<int> palette;
  std::vector<detail::ContourSegment> segments;
  try {
    xs.resize(static_cast<std::size_t>(nx));
    ys.resize(static_cast<std::size_t>(ny));
    zg.resize(static_cast<std::size_t>(cells));
    segments.reserve(4 * (static_cast<std::size_t>(nx) + static_cast<std::size_t>(ny)));
  } catch (const std::exception&) {
    no_memory();
    return;
  }

  // Coordinates of the columns and rows, and the tolerances within which ends meet.
  if (a.x.empty()) {
    qvutil::vector(xs, nx, f.xbeg, {.end = f.xend});
  } else {
    std::copy_n(a.x.begin(), nx, xs.begin());
  }
  if (a.y.empty()) {
    qvutil::vector(ys, ny, f.ybeg, {.end = f.yend});
  } else {
    std::copy_n(a.y.begin(), ny, ys.begin());
  }
  detail::JoinLimits lim;
  lim.x1 = xs.front(), lim.xn = xs.back(), lim.y1 = ys.front(), lim.yn = ys.back();
  lim.tx = 1e-8 * std::fabs(lim.xn - lim.x1);
  lim.ty = 1e-8 * std::fabs(lim.y1 - lim.yn);

  // Palette: one new colour per level below the last; the area above the last is colour 0.
  if (ptype != 0) {
    std::vector<double> pos(static_cast<std::size_t>(nb));
    palette.assign(static_cast<std::size_t>(nb) + 1, 0);
    qvutil::vector(pos, nb, 0.0, {.end = 255.0});
    for (int k = 0; k < nb; ++k) {
      const int t = static_cast<int>(std::lround(pos[static_cast<std::size_t>(k)]));
      palette[static_cast<std::size_t>(k)] = set_color(palette_colour(ptype, t));
    }
  }

  // The grid as a non-negative quantity with a border of 0, so that every contour of a
  // positive level closes within it.
  for (long long k = 0; k < cells; ++k) {
    const double v = z[static_cast<std::size_t>(k)];
    // A value that is not a number, and an infinite one, which would carry no finite crossing.
    zg[static_cast<std::size_t>(k)] = v >= detail::tiny && v <= std::numeric_limits<double>::max() ? v : detail::tiny;
  }
  for (int i = 0; i < nx; ++i) {
    zg[static_cast<std::size_t>(i)] = 0.0;
    zg[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * (ny - 1)] = 0.0;
  }
  for (int j = 0; j < ny; ++j) {
    zg[static_cast<std::size_t>(nx) * j] = 0.0;
    zg[static_cast<std::size_t>(nx) * j + static_cast<std::size_t>(nx) - 1] = 0.0;
  }

  ps_out({"GS"});
  for (int k = 0; k <= nb; ++k) {
    auto cyc = [k](auto list) { return list[static_cast<std::size_t>(k) % list.size()]; };
    if (!a.colors.empty()) ps_set({.color = cyc(a.colors)});
    if (!a.patterns.empty()) ps_set({.pattern = cyc(a.patterns)});
    if (!a.widths.empty()) ps_set({.lw = cyc(a.widths)});
    const double level = qvutil::round(levels[static_cast<std::size_t>(k)], 6);

    segments.clear();
    try {
      level_segments(zg, xs, ys, nx, ny, level, segments);
    } catch (const std::bad_alloc&) {
      no_memory();
      return;
    }

    bool begun = false;                // the level's path has been opened
    detail::join_segments(segments, lim, [&](const detail::Polyline& line) {
      const int np = static_cast<int>(line.size());
      if (!fill) {
        ps_plot(n, np, {.xy = line, .clip = 1});
      } else {
        // One path per level: s opens it, c adds to it; nothing is stroked.
        ps_plot(n, np, {.xy = line, .clip = 1, .mode = std::string(begun ? "c" : "s")});
        begun = true;
      }
    });
    // The level's path is filled and its figure, begun by s, ended.
    if (fill && begun) {
      ps_out({"GS"});
      set_color(std::nullopt, ptype != 0 ? palette[static_cast<std::size_t>(k)] : cyc(a.fills), 1);
      detail::end_figure("eofill GR");
    }
  }
  ps_out({"GR"});

  // Colour bar right of the frame: band k shows the area between levels k+1 and k+2.
  if (bar > detail::tiny && ptype != 0) {
    const double gsf = detail::state().gsf;
    const double x0 = 1.05 * f.width / gsf, dh = f.height / gsf / nb;
    for (int k = 0; k < nb; ++k)
      ps_quad(n, {.xl = x0, .yb = k * dh, .w = bar, .h = dh, .fill = palette[static_cast<std::size_t>(k)]});
    ps_quad(n, {.xl = x0, .yb = 0.0, .w = bar, .h = nb * dh, .lw = 0.2});
    if (a.axis.value_or(1) > 0)
      ps_axis({.n = n, .dx = x0 + bar, .dy = 0.0, .len = nb * dh, .beg = levels.front(),
               .end = levels[static_cast<std::size_t>(nb)], .angle = std::numbers::pi / 2, .tm = 1, .lw = 0.2});
  }
}

}  // namespace qvplot
