// Layouts filled by hand, as the component-data reader fills them: components, surfaces
// with their outlines and frame letters, closing surfaces, the end of a reading with its
// user object, and component interiors drawn as the completion of a component draws them.
// Tests of the drawing use these until they can read the same layouts from component data.
// Also: the PostScript that a stretch of layout calls writes into the run's document.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lucetra/detail/geometry.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/drawing/detail/user_objects.hpp"
#include "lucetra/lucetra.hpp"
#include "lucetra/outline/plosic.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/writer.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/support.hpp"

namespace test_support {

// One surface as a component-data line gives it; angles in radians, lengths in layout units.
struct SurfaceFields {
  std::string ac = "n";                // action string
  std::string label{};                 // label text: the name becomes "# " + label
  std::string lp{};                    // label-position text (the part after "@")
  double x = 0, y = 0;                 // centre (vertex)
  double ag = 0;                       // normal angle
  double rd = 1;                       // half aperture
  double c = 0;                        // curvature, both planes
  int lc = -99;                        // line colour; -99: by action letters
};

// A new component of the layout; returns its number.
inline int add_component(int med = 0) {
  auto& s = lucetra::detail::store_state();
  s.noc += 1;
  while (s.noc > s.mncp) s.cp = lucetra::alloc_cp(s.cp);
  s.cp(s.noc).med = med;
  return s.noc;
}

// The next surface of the newest component, with its outline (point 2 at transverse
// position -rd, point 3 at +rd, point 1 the middle of the rim chord) and its frame letters.
inline int add_surface(const SurfaceFields& sp) {
  auto& s = lucetra::detail::store_state();
  s.ns += 1;
  while (s.ns > s.mnsf) s.sf = lucetra::alloc_sf(s.sf);
  auto& f = s.sf(s.ns);
  f = lucetra::surface{};
  f.ac = lucetra::fixed_text(sp.ac, lucetra::surface::ac_len);
  f.nm = lucetra::fixed_text("# " + sp.label, lucetra::surface::nm_len);
  f.lp = lucetra::fixed_text(sp.lp, lucetra::surface::lp_len);
  f.cp = s.noc;
  f.lc = sp.lc;
  f.x = sp.x, f.y = sp.y, f.ag = sp.ag, f.rd = sp.rd;
  f.c = {sp.c, sp.c};
  f.sinag = std::sin(sp.ag), f.cosag = std::cos(sp.ag);
  const double depth = lucetra::detail::insect(0.0, sp.rd, 0.0, sp.c).x;  // depth of the rim
  const double nx = f.cosag, ny = f.sinag, tx = -f.sinag, ty = f.cosag;
  f.xo = {sp.x + depth * nx, sp.x + depth * nx - sp.rd * tx, sp.x + depth * nx + sp.rd * tx};
  f.yo = {sp.y + depth * ny, sp.y + depth * ny - sp.rd * ty, sp.y + depth * ny + sp.rd * ty};
  lucetra::set_fc(s.ns, s.ns);
  return s.ns;
}

// A flat closing surface from the second end (point 3) of surface i to the first end
// (point 2) of surface j, named after the component's primary surface with "-" in front.
inline int add_closing_surface(int i, int j, int primary, const std::string& ac = "d") {
  auto& s = lucetra::detail::store_state();
  const double ax = s.sf(i).xo[2], ay = s.sf(i).yo[2], bx = s.sf(j).xo[1], by = s.sf(j).yo[1];
  SurfaceFields sp;
  sp.ac = ac;
  sp.x = (ax + bx) / 2, sp.y = (ay + by) / 2;
  sp.ag = std::atan2(ax - bx, by - ay);
  sp.rd = std::hypot(ax - bx, ay - by) / 2;
  const int k = add_surface(sp);
  auto name = s.sf(primary).nm;  // the primary's name with "-" for its mark
  if (!name.empty()) name[0] = '-';
  s.sf(k).nm = name;
  s.sf(k).xo[1] = ax, s.sf(k).yo[1] = ay;  // exactly the ends they join
  s.sf(k).xo[2] = bx, s.sf(k).yo[2] = by;
  return k;
}

// The interior of a component whose surfaces, taken in this order, form its ring (each
// surface's point 2 meets the next one's point 3): one path, filled with the colour, in
// every frame that holds the first surface, as the completion of a component draws it.
inline void fill_interior(const std::vector<int>& ring, int colour) {
  auto& s = lucetra::detail::store_state();
  for (int k = 1; k <= s.nfrm; ++k) {
    if (s.sf(ring.front()).fl.find(static_cast<char>(64 + k)) == std::string::npos) continue;
    lucetra::detail::drawing_state().ifrm = k;
    for (std::size_t n = 0; n < ring.size(); ++n) {
      lucetra::detail::PlosicArgs a;
      a.mode = n == 0 ? 'b' : n + 1 == ring.size() ? 'e' : 'c';
      if (n + 1 == ring.size()) {
        if (colour >= 0)
          a.fill = colour;
        else
          a.lw = 0.0;
      }
      lucetra::detail::plosic(ring[n], a);
    }
  }
}

// One reading of component data as far as the layout and the page see it: its user object
// from construction to end(), and at its end the layout extents, the outside frame and the
// frame letters of the frame surfaces.
class Reading {
 public:
  Reading() : first_(lucetra::detail::store_state().ns + 1) {
    auto& s = lucetra::detail::store_state();
    if (lucetra::detail::layout_frame_exists() && s.icc_ == 2147483647) s.icc_ = qvplot::set_color(s.rgb_d);
    opened_ = lucetra::detail::begin_reading_object();
  }
  void end() {
    auto& s = lucetra::detail::store_state();
    for (int i = first_; i <= s.ns; ++i) {
      const auto& f = s.sf(i);
      for (int p = 0; p < 3; ++p) {
        const double x = p == 0 ? f.x : f.xo[p], y = p == 0 ? f.y : f.yo[p];
        s.xmmn = std::min(s.xmmn, x), s.xmmx = std::max(s.xmmx, x);
        s.ymmn = std::min(s.ymmn, y), s.ymmx = std::max(s.ymmx, y);
      }
    }
    lucetra::dfos(-4);
    if (s.nfos < -4 && lucetra::blank_equal(s.sf(s.nfos).fl, "")) lucetra::set_fc(s.nfos, -5);
    lucetra::detail::end_reading_object(opened_);
  }

 private:
  int first_;
  bool opened_ = false;
};

// The PostScript that the layout run's document receives, from a mark on.
class LayoutDocument {
 public:
  explicit LayoutDocument(std::string path) : path_(std::move(path)) {}
  void mark() { mark_ = size(); }
  std::string since() {
    const std::size_t end = size();
    return read_file(path_).substr(mark_, end - mark_);
  }
  std::vector<std::string> tokens_since() { return ps_tokens(since()); }

 private:
  std::size_t size() {
    qvplot::detail::end_ps_line();
    std::fflush(qvutil::unit_stream(qvplot::detail::state().out_ps));
    return static_cast<std::size_t>(std::filesystem::file_size(path_));
  }
  std::string path_;
  std::size_t mark_ = 0;
};

}  // namespace test_support
