// Frame surfaces and frame letters: dfos, set_fc.
#include "lucetra/store/frame_surfaces.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"

namespace lucetra {
namespace {

// Gives the sides of a rectangle their geometry as surfaces and marks surfaces with the frames
// they lie in. The rectangle is the widened layout extent or the newest frame's window; a fixed
// table of sides supplies names and normals. Both routines work on the shared store, and the
// lettering tests surface centres, so a surface's centre must be set before it is lettered.
struct Side {
  const char* name;
  double ag, sinag, cosag;
};
// Bottom, left, top, right, each with its outward normal.
constexpr Side sides[4] = {{"@ bottom", 1.5 * std::numbers::pi, -1, 0},
                           {"@ left", std::numbers::pi, 0, -1},
                           {"@ top", 0.5 * std::numbers::pi, 1, 0},
                           {"@ right", 0, 0, 1}};

}  // namespace

void dfos(int k) {
  auto& s = detail::store_state();
  double xl, xr, yb, yt;
  if (k == -4) {
    // The margin is 0.1 % of the extent per side: x from 0 to 200 becomes -0.2 to 200.2.
    const double dx = 0.001 * std::abs(s.xmmx - s.xmmn), dy = 0.001 * std::abs(s.ymmx - s.ymmn);
    xl = s.xmmn - dx, xr = s.xmmx + dx, yb = s.ymmn - dy, yt = s.ymmx + dy;
  } else {
    if (!s.fr.holds(s.nfrm) || s.nfrm < 1) return;  // no frame to take the window from
    const auto& f = s.fr(s.nfrm);
    xl = f.xmn, xr = f.xmx, yb = f.ymn, yt = f.ymx;
  }
  if (!s.sf.holds(k) || !s.sf.holds(k + 3)) return;
  const double xm = (xl + xr) / 2, ym = (yb + yt) / 2;
  const double hx = std::abs(xr - xl) / 2, hy = std::abs(yt - yb) / 2;
  // Centre, half aperture and the two ends of each side, in the order of `sides`.
  const double geometry[4][7] = {{xm, yb, hx, xr, yb, xl, yb},
                                 {xl, ym, hy, xl, yt, xl, yb},
                                 {xm, yt, hx, xl, yt, xr, yt},
                                 {xr, ym, hy, xr, yb, xr, yt}};
  for (int j = 0; j < 4; ++j) {
    auto& f = s.sf(k + j);
    const auto& g = geometry[j];
    f.x = g[0], f.y = g[1], f.rd = g[2];
    f.ag = sides[j].ag, f.sinag = sides[j].sinag, f.cosag = sides[j].cosag;
    f.xo = {g[0], g[3], g[5]};
    f.yo = {g[1], g[4], g[6]};
    const std::string name = sides[j].name;
    if (k == -4) {
      f.nm = fixed_text(name + " outside", surface::nm_len);
      f.ac = fixed_text("d", surface::ac_len);
    } else {
      // For frame 2 the bottom side becomes "@ frame 2 bottom"; the action is left as it was.
      const std::string rest = "frame " + detail::num(s.nfrm) + name.substr(1);
      f.nm = fixed_text("@ " + rest.substr(0, std::min<std::size_t>(rest.size(), 30)), surface::nm_len);
    }
  }
}

void set_fc(int i1, int i2) {
  auto& s = detail::store_state();
  for (int i = i1; i <= i2; ++i) {
    if (!s.sf.holds(i)) continue;
    auto& f = s.sf(i);
    for (int k = 1; k <= s.nfrm && s.fr.holds(k); ++k) {
      const auto& w = s.fr(k);
      // Taking min and max lets a window's bounds stand in either order.
      const bool inside_x = std::min(w.xmn, w.xmx) <= f.x && f.x <= std::max(w.xmn, w.xmx);
      const bool inside_y = std::min(w.ymn, w.ymx) <= f.y && f.y <= std::max(w.ymn, w.ymx);
      if (inside_x && inside_y) {
        const std::size_t n = qvutil::trim_right(f.fl).size();
        // The letter goes into the first blank after the text, so a centre in frames 1 and 3 adds
        // "AC".
        if (n < surface::fl_len) f.fl[n] = static_cast<char>(64 + k);  // letters beyond the eighth are lost
      }
    }
  }
}

}  // namespace lucetra
