// Stacked-profile plots in a 3-D frame: every grid row along the horizontal axis becomes a
// polyline, the rows stacked from front to back, with the parts hidden behind the rows in
// front left out (floating horizon), the underside in a second pass and a cut face.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "qvplot/colours.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvplot/plot.hpp"
#include "qvplot/plot3d.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

namespace {

std::string itext(int n) { return std::string(qvutil::trim_right(qvutil::i2c(n))); }

void no_memory() { detail::fatal("Allocation of various arrays failed!"); }

// The polyline of one visible run. Level stretches keep only their first and last point.
class RunBuffer {
 public:
  explicit RunBuffer(double tol) : tol_(tol) {}
  void add(double x, double y) {
    if (!pts_.empty() && std::fabs(y - pts_.back()[1]) <= tol_) {
      if (level_) {
        pts_.back() = {x, y};
        return;
      }
      level_ = true;
    } else {
      level_ = false;
    }
    pts_.push_back({x, y});
  }
  void clear() {
    pts_.clear();
    level_ = false;
  }
  std::vector<std::array<double, 2>>& points() { return pts_; }

 private:
  double tol_;
  bool level_ = false;                 // the last point continues a level stretch
  std::vector<std::array<double, 2>> pts_;
};

}  // namespace

void ps_plot3d(int n, int nx, int ny, std::span<const double> z, const PsPlot3dArgs& a) {
  if (n < 0) return;
  if (n <= nfr && fr.allocated() && fr(n).clip < 0) return;
  qvutil::TraceScope trace("PS_PLOT3D");
  if (page <= 0) {
    detail::fatal("Call of PS_INIT is missing!");
    return;
  }
  // Only a frame that ps_frame3d set up on this page has the box that the plot needs.
  if (n > nfr || !fr.allocated() || fr(n).notset == 1 || fr(n).depth == 0) {
    detail::fatal("A 3d-frame #" + detail::inum(n) + " has not yet been set up!");
    return;
  }
  const frame_rec f = fr(n);
  const double cut = a.cut.value_or(f.cut);
  if (!(cut >= 0.0 && cut < 1.0)) {
    qvutil::msg(3, "Argument cut = " + detail::num(cut) + "!  It should be 0. <= cut < 1.");
    return;
  }
  const long long points = nx > 0 && ny > 0 ? static_cast<long long>(nx) * ny : 0;
  if (static_cast<long long>(z.size()) < points) {
    detail::fatal("Array of grid values holds fewer than " + itext(static_cast<int>(points)) + " values!");
    return;
  }
  if (!a.mask.empty() && static_cast<long long>(a.mask.size()) < points) {
    detail::fatal("Mask holds fewer than " + itext(static_cast<int>(points)) + " values!");
    return;
  }
  if (nx < 2 || ny < 2) {
    ps_msg(1, "Grid of nx = " + itext(nx) + ", ny = " + itext(ny) +
                  " points: at least two are needed along each axis!  Nothing is drawn.");
    return;
  }
  const double dx = f.dxoff, dy = f.dyoff;
  const double front = f.width - dx;   // width of the front face, paper units
  if (!(f.xsc != 0 && f.ysc != 0 && front > 0 && std::isfinite(f.xsc) && std::isfinite(f.ysc))) {
    ps_msg(1, "The 3d-frame #" + detail::inum(n) + " has no extent on the page!  Nothing is drawn.");
    return;
  }

  // Thinning to about px by py plot points.
  const int px = a.px.value_or(128), py = a.py.value_or(px);
  const int sx = px > 1 ? std::max(1, (nx - 1) / (px - 1)) : nx;
  const int sy = py > 1 ? std::max(1, (ny - 1) / (py - 1)) : ny;
  const int mx = (nx - 1) / sx + 1, my = (ny - 1) / sy + 1;
  ps_msg(0, "\\\\ PS_PLOT3D:  Number of data points:  nx = " + itext(nx) + ", ny = " + itext(ny) +
                ",  stride:  sx = " + itext(sx) + ", sy = " + itext(sy));
  ps_msg(0, " PS_PLOT3D:  Number of plot points:  px = " + itext(mx) + ", py = " + itext(my));

  ps_out({"GS"});
  ps_set({.lw = a.lw, .pattern = a.pattern});
  const int c2 = a.c2.value_or(-1);
  const int c1 = a.c1.value_or(c2 < 0 ? 1 : -1);

  // Orientation: the horizontal plot points and the rows along the depth axis.
  const int q = f.quadrant;
  const bool along_x = q == 0 || q == 2;
  const int nh = along_x ? mx : my;
  int nd = along_x ? my : mx;          // rows along the depth axis
  int ds = along_x ? sy : sx;          // their stride in the grid
  int first = std::max(1, (along_x ? ny % sy : nx % sx) / 2);
  int kc = 1, div = nd - 1;
  const bool single = nd == 1;
  if (!single) {
    kc = static_cast<int>((nd - 1) * cut + 0.5) + 1;
  } else {
    // One plot row: the middle grid row, at its place in the depth.
    nd = along_x ? ny : nx;
    ds = 1;
    first = 1;
    kc = nd / 2 + 1;
    div = nd - 1;
  }
  const int last = single ? kc : nd;
  const double ddx = -(dx / f.xsc) / div, ddy = (dy / f.ysc) / div;
  const bool logz = f.ylin == 0;
  const double z1 = f.ybeg;
  const double tol = logz ? z1 * ddy : 1e-4 * ddy;
  const double base = logz ? z1 * std::pow(10.0, (kc - 1) * ddy) : z1 + (kc - 1) * ddy;

  std::vector<double> xh, horizon, row;
  std::vector<bool> shown;
  try {
    xh.resize(static_cast<std::size_t>(nh));
    horizon.resize(static_cast<std::size_t>(nh));
    row.resize(static_cast<std::size_t>(nh));
    shown.resize(static_cast<std::size_t>(nh));
  } catch (const std::exception&) {
    no_memory();
    return;
  }
  const double step = (front / f.xsc) / std::max(nh - 1, 1);
  double st = step;
  qvutil::vector(xh, nh, f.xbeg + dx / f.xsc, {.step = &st});

  // Grid value and mask of row k (1 to nd) at plot point t (1 to nh), 0-based offsets.
  auto grid_index = [&](int k, int t) {
    int i = 0, j = 0;
    switch (q) {
      case 0: j = first + (k - 1) * ds, i = 1 + (t - 1) * sx; break;
      case 1: i = first + (k - 1) * ds, j = 1 + (my - t) * sy; break;
      case 2: j = first + (nd - k) * ds, i = 1 + (mx - t) * sx; break;
      default: i = first + (nd - k) * ds, j = 1 + (t - 1) * sy; break;
    }
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nx) * static_cast<std::size_t>(j - 1);
  };

  bool too_large = false;  // a value whose place on the page cannot be written, left out
  RunBuffer buf(tol);
  constexpr double big = std::numeric_limits<double>::max();
  for (int pass = 1; pass <= 2; ++pass) {
    const int cp = pass == 1 ? c1 : c2;
    if (cp < 0) continue;
    ps_set({.color = cp});
    const double init = pass == 1 ? -big : big;
    std::fill(horizon.begin(), horizon.end(), init);
    int prev = 0;
    for (int k = kc; k <= last; ++k) {
      // The row moved by its depth; a value that is not finite, or masked, is left out.
      const double lift = (k - 1) * ddy, shift = (k - 1) * ddx;
      const double factor = logz ? std::pow(10.0, lift) : 1.0;
      for (int t = 1; t <= nh; ++t) {
        const std::size_t g = grid_index(k, t);
        const double v = logz ? z[g] * factor : z[g] + lift;
        row[static_cast<std::size_t>(t - 1)] = v;
        const bool writable = logz || std::fabs(v * f.ysc) <= detail::largest_page_value / 2;
        if (std::isfinite(v) && !writable) too_large = true;
        shown[static_cast<std::size_t>(t - 1)] = std::isfinite(v) && writable && (a.mask.empty() || a.mask[g] != 0);
      }
      const int sh = static_cast<int>(std::ceil(-shift / step));
      const int dsh = sh - prev;
      prev = sh;
      // The front row of the underside pass repeats the upper side's line.
      const bool draw = !(pass == 2 && k == 1 && c1 >= 0);

      buf.clear();
      int start = 1;
      auto append = [&](int from, int to) {
        for (int t = from; t <= to; ++t) buf.add(xh[static_cast<std::size_t>(t - 1)] + shift, row[static_cast<std::size_t>(t - 1)]);
      };
      auto flush = [&] {
        auto& p = buf.points();
        if (draw && !p.empty()) ps_plot(n, static_cast<int>(p.size()), {.xy = p});
      };
      for (int i = 1; i <= nh; ++i) {
        // The horizon under point i; beyond the rows drawn so far nothing lies in front.
        const int h = i - dsh;
        const double under = h >= 1 && h <= nh ? horizon[static_cast<std::size_t>(h - 1)] : init;
        const double v = row[static_cast<std::size_t>(i - 1)];
        const bool hidden = !shown[static_cast<std::size_t>(i - 1)] || (pass == 1 ? v < under : v > under);
        if (!hidden) continue;
        row[static_cast<std::size_t>(i - 1)] = under;
        append(start, i - 1);
        flush();
        buf.clear();
        start = i + 1;
      }
      append(start, nh);
      flush();
      // The cut face below the first drawn row, filled grey.
      auto& p = buf.points();
      if (cut > 0 && k == kc && draw && !p.empty()) {
        const double xl = p.back()[0], xf0 = p.front()[0];
        p.push_back({xl, base});
        p.push_back({xf0, base});
        ps_plot(n, static_cast<int>(p.size()), {.xy = p, .fill = 14});
      }
      horizon = row;
    }
  }
  ps_out({"GR"});
  if (too_large) ps_msg(2, "Parameter z holds values too large to be written on the page!  They are left out.");
}

}  // namespace qvplot
