// Surface drawing: lq_surf.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/drawing/detail/label_position.hpp"
#include "lucetra/drawing/detail/paper.hpp"
#include "lucetra/drawing/detail/user_objects.hpp"
#include "lucetra/drawing/drawing.hpp"
#include "lucetra/outline/plosic.hpp"
#include "lucetra/store/messages.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {
namespace {

// Colour of a surface drawn by its action letters: the first rule that applies wins;
// -99 (not drawn) when none does.
int colour_by_action(std::string_view ac, int color_rt, const Settings& s) {
  // The order of the tests decides when several letters are present: with action "dr" the surface
  // takes color_rt, because r and t are looked for before d.
  const auto has = [&](char c) { return ac.find(c) != std::string_view::npos; };
  if (has('r') || has('t')) return color_rt;
  if (has('d')) return s.lcds;
  if (has('n')) return s.lcns;
  if (has('h')) return s.lchs;
  return -99;
}

// A size as message text; the blanks that r2c may leave at the end are cut so that the sentence
// reads on.
std::string size_text(double v) { return std::string(qvutil::trim_right(qvutil::r2c(v, "S*6"))); }

// The fl text names frames by letter, counted from 'A' for frame 1, so frame 3 is found as 'C'.
bool carries(const surface& f, int k) { return f.fl.find(static_cast<char>(64 + k)) != std::string::npos; }

// The choices of one lq_surf call, settled before the loop over the surfaces and the same for each
// of them.
struct Style {
  int color_rt;
  double number_size;
  bool numbers;
  std::optional<int> number_color;
  int label_color;
  double label_size;
};

// The outline of surface i in frame k and, when numbers are on, its number beside its
// outline point 3.
void outline_and_number(int i, const surface& f, int colour, int k, const Style& st) {
  const auto& s = detail::store_state();
  const layout_frame& fr = s.fr(k);
  // plosic is given no frame number, so the frame is set in the drawing state before the call.
  detail::drawing_state().ifrm = k;
  // Colour 0 paints the outline in the frame's own background, colour 1 passes no colour at all,
  // and a higher one is passed on as it is.
  std::optional<int> line_colour;
  if (colour == 0) line_colour = fr.bg;
  if (colour > 1) line_colour = colour;
  detail::plosic(i, {.color = line_colour});
  if (!st.numbers) return;
  const double sz = st.number_size;
  // Distance of the number from the outline point in paper mm: a fifth of rd, but never less than
  // the number's size. With size 3, rd 50 and mpu 1 it is max(3, 10) = 10.
  const double d = std::max(sz, 0.2 * f.rd * fr.mpu);
  // The offset turns with the angle ag, in radians: at 0 the number goes sz to the left of the
  // point and d below it.
  const double sn = std::sin(f.ag), cs = std::cos(f.ag);
  qvplot::ps_text(k, {.text = detail::num(i),
                      .xu = f.xo[2],
                      .yu = f.yo[2],
                      .dx = d * sn - sz * cs,
                      .dy = -d * cs - sz * sn,
                      .align = "t",
                      .color = st.number_color,
                      .mode = fr.clip});
}

// The label of a surface in each of the frames, at the place its position text gives.
void label(const surface& f, const std::vector<int>& frames, const Style& st) {
  const auto& s = detail::store_state();
  // The label text starts at the third character of nm; a name of two characters or fewer gives an
  // empty text.
  const std::string text(qvutil::trim_right(f.nm.size() > 2 ? std::string_view(f.nm).substr(2) : std::string_view()));
  const auto place = detail::read_label_position(f.lp);
  if (!place) {
    lq_msg(2, "Illegal position string \"" + std::string(qvutil::trim_right(f.lp)) + "\" for label \"" + text + "\".");
    return;
  }
  const double size = place->f * st.label_size;
  // The vertical letter lowers the text by half its size for c and by its full size for t. This is
  // a paper length, so upy turns it into layout units: size 4, letter t and upy 0.5 lower yu by 2.
  // upy carries the sign of the window's y direction, which keeps the shift downward on paper in a
  // reversed window too.
  const double shift = place->vertical == 'c' ? size / 2 : place->vertical == 't' ? size : 0.0;
  // Offsets and size on paper in every frame of the label: one typing error costs the label.
  bool drawable = detail::drawable_size(size);
  for (int k : frames)
    if (carries(f, k))
      drawable = drawable && detail::fits_on_paper(place->dx * s.fr(k).mpu) &&
                 detail::fits_on_paper((place->dy - s.fr(k).upy * shift) * s.fr(k).mpu);
  if (!drawable) {
    lq_msg(2, "Position string \"" + std::string(qvutil::trim_right(f.lp)) + "\" for label \"" + text +
                  "\" cannot be drawn!  Label skipped.");
    return;
  }
  // Text is written only after all frames have passed the check, so a label is not left in some
  // frames and missing in others. dx and dy are layout units and scale with each frame, while the
  // size stays the same on paper.
  for (int k : frames) {
    if (!carries(f, k)) continue;
    qvplot::ps_text(k, {.text = text,
                        .xu = f.x + place->dx,
                        .yu = f.y + place->dy - s.fr(k).upy * shift,
                        .align = std::string(1, place->horizontal),
                        .size = size,
                        .color = st.label_color});
  }
}

}  // namespace

void lq_surf(const LqSurfArgs& a) {
  if (!detail::layout_frame_exists()) return;
  qvutil::TraceScope trace("LQ_SURF");
  const auto& s = detail::store_state();

  // The frames drawn in; a frame the store does not hold draws nothing.
  std::vector<int> frames;
  // A missing, zero or negative frame number means all frames. A number above nfrm leaves the list
  // empty.
  if (a.frame && *a.frame >= 1) {
    if (*a.frame <= s.nfrm) frames.push_back(*a.frame);
  } else {
    for (int k = 1; k <= s.nfrm; ++k) frames.push_back(k);
  }
  Style st{.color_rt = a.color_rt.value_or(s.lcrs),
                 .number_size = a.number_size.value_or(3.0),
                 .numbers = ((a.number_size && *a.number_size > 0) || (a.number_color && *a.number_color > 0)) &&
                            a.number_color.value_or(1) >= 0,
                 .number_color = a.number_color,
                 .label_color = a.label_color.value_or(1),
                 .label_size = a.label_size.value_or(s.fslb_)};

  // The size is checked even when numbers are off, because ps_set below receives it in either
  // case.
  if (!detail::drawable_size(st.number_size)) {
    lq_msg(2, "Size of the surface numbers " + size_text(st.number_size) + " cannot be drawn!  Numbers skipped.");
    st.number_size = 0.0;
    st.numbers = false;
  }
  if (!detail::drawable_size(st.label_size)) {
    lq_msg(2, "Size of the labels " + size_text(st.label_size) + " cannot be drawn!  Labels skipped.");
    // Label colour 0 is the switch that the surface loop tests, so one message here replaces one
    // per surface.
    st.label_color = 0;
  }

  // The object opens with GS, which the GR after the loop closes; a return added in between would
  // leave the pair unbalanced.
  detail::begin_surface_object();
  qvplot::ps_set({.font = a.font,
                  .fontname = a.fontname,
                  .size = st.number_size,
                  .lw = a.lw.value_or(s.lwcs),
                  .pattern = a.pattern,
                  .cap = 1,
                  .sr = "s"});

  for (int i = 1; i <= s.ns && s.sf.holds(i); ++i) {
    const surface& f = s.sf(i);
    // The surface's own colour wins; -99 there hands the choice to the action letters. A negative
    // result skips outline, number and label alike.
    const int colour = f.lc == -99 ? colour_by_action(f.ac, st.color_rt, s) : f.lc;
    if (colour < 0) continue;
    for (int k : frames)
      if (carries(f, k)) outline_and_number(i, f, colour, k, st);
    // Called once per surface, outside the frame loop, since label checks its frames together; a
    // blank position text means no label.
    if (st.label_color != 0 && !qvutil::trim_right(f.lp).empty()) label(f, frames, st);
  }

  qvplot::ps_out({"GR"});
  qvplot::ps_set({.sr = "r"});
}

}  // namespace lucetra
