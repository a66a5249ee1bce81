// The layout's numbered PostScript user objects: opening, closing, executing, reopening.
#include "lucetra/drawing/detail/user_objects.hpp"

#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "qvplot/qvplot.hpp"

namespace lucetra::detail {

bool layout_frame_exists() {
  const auto& s = store_state();
  return s.nfrm >= 1 && s.fr.holds(s.nfrm);
}

void open_user_object() {
  auto& d = drawing_state();
  if (d.duo_bs != 0) return;
  qvplot::ps_out({"{"});
  d.duo_bs = 1;
}

void next_user_object(std::string_view opening) {
  auto& s = store_state();
  // After lq_exit at level 1 the frames remain but no object is open: one is opened first,
  // so that the closing brace has its partner.
  open_user_object();
  s.nudo += 1;
  const std::string name = "LQudo" + num(s.nudo);
  qvplot::ps_out({"}/" + name, "DO " + name, opening});
  drawing_state().duo_bs = 1;
}

bool begin_reading_object() {
  if (!layout_frame_exists()) return false;
  next_user_object("XO {GS");
  return true;
}

void end_reading_object(bool opened) {
  if (opened) qvplot::ps_out({"GR"});
}

void begin_beam_object() { next_user_object("XO {"); }

void begin_surface_object() { next_user_object("XO {GS/my 0. def"); }

}  // namespace lucetra::detail
