// Restarting saved segments as new input beams.
#include "lucetra/tracer/detail/restart.hpp"

#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/sources.hpp"
#include "lucetra/store/run.hpp"
#include "lucetra/store/stores.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

// Makes a new input beam from the end values of segment seg, with point and angle turned into
// layout terms by origin, and returns its number.
int restart_segment(int seg, const Origin& origin) {
  auto& s = store_state();
  const ray_segment& r = s.rs(seg);
  s.nb += 1;
  while (s.nb > s.mnib) s.bm = alloc_bm(s.bm);
  // The reference is taken after the loop, since alloc_bm replaces the array it points into.
  input_beam& b = s.bm(s.nb);
  b = input_beam{};
  const Point p = to_layout(origin, r.x2, r.y2);
  b.x = p.x, b.y = p.y;
  b.ag = origin.angle + r.ag;
  b.a = r.a;
  b.c = r.c2;
  b.w = r.w2;
  b.z = {0.0, 0.0};
  b.med = s.cp.holds(r.cp) ? s.cp(r.cp).med : 0;
  return s.nb;
}

void restart_saved_segments(std::string_view labels, const Origin& origin) {
  require_run();
  auto& s = store_state();
  if (s.nsr < 1 || qvutil::trim_right(labels).empty()) return;
  for (const std::string_view label : restart_labels(labels)) {
    // Request names hold 32 characters; a label is compared as such a name.
    const std::string wanted = fixed_text(label, saved_segment::nm_len);
    int found = 0;
    // Of several requests with the same name, the one with the highest segment number wins.
    for (int i = 1; i <= s.nsr; ++i)
      if (blank_equal(s.sr(i).nm, wanted) && (found == 0 || s.sr(i).irs > s.sr(found).irs)) found = i;
    const int seg = found > 0 ? s.sr(found).irs : 0;
    if (seg <= 0) {
      lq_msg(2, restart_error(label));
      continue;
    }
    lq_msg(0, restart_note(seg, label));
    if (drawing_state().stepwise != 0) lq_exit(2);
    const int nb = restart_segment(seg, origin);
    surface& f = s.sf(s.rs(seg).s2);
    // The leading blank matters: the surface search compares a surface's name with the beam name
    // from its second character on, which lets the beam start on this surface.
    std::string name(1, ' ');
    name.append(qvutil::trim_right(f.nm));
    s.bm(nb).nm = fixed_text(name, input_beam::nm_len);
    // The surface goes back to the action letter position held in the request.
    f.k = s.sr(found).k;
  }
}

}  // namespace lucetra::detail
