// Minimal surface completion: the surface keeps the values its line gave, in
// layout coordinates, so that the reader runs before the surface geometry and
// the closing of components are in place.
#include <cmath>

#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/surfaces.hpp"

namespace lucetra::detail {

void complete_surface(Reading& reading, std::string_view label) {
  StoreState& s = store_state();
  surface& sf = s.sf(s.ns);
  const SurfaceLine& l = reading.surface;
  const double x = given(l.x) ? l.x : 0.0;
  const double y = given(l.y) ? l.y : 0.0;
  const double ag = given(l.ag) ? l.ag : 0.0;
  sf.ac = fixed_text(l.ac.empty() || rtrim(l.ac).empty() ? std::string_view("a") : std::string_view(l.ac),
                     surface::ac_len);
  sf.x = reading.layout_x(x, y);
  sf.y = reading.layout_y(x, y);
  sf.ag = reading.layout_angle(ag);
  sf.sinag = std::sin(sf.ag);
  sf.cosag = std::cos(sf.ag);
  sf.rd = given(l.rd) ? l.rd : 0.0;
  for (int p = 0; p < 2; ++p) sf.c[p] = given(l.c[p]) ? l.c[p] : 0.0;
  sf.vp = l.vp;
  sf.lc = l.line_colour;
  sf.nm = fixed_text(label, surface::nm_len);
  for (int i = 0; i < 3; ++i) {
    sf.xo[i] = sf.x;
    sf.yo[i] = sf.y;
  }
  if (l.component_line) s.cp(reading.open.number).med = l.m;
}

void close_component(Reading& reading) {
  OpenComponent& c = reading.open;
  if (c.n == 1) {
    store_state().cp(c.number).med = -1;
  } else {
    c.n = 0;
  }
  c.icc = reading.icc;
}

}  // namespace lucetra::detail
