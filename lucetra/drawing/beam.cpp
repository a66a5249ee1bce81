// Beam drawing: lq_beam, and the pages of a stepwise drawing that lq_exit has it write.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/drawing/detail/beam_drawing.hpp"
#include "lucetra/drawing/detail/paper.hpp"
#include "lucetra/drawing/detail/user_objects.hpp"
#include "lucetra/drawing/drawing.hpp"
#include "lucetra/drawing/stepwise.hpp"
#include "lucetra/store/messages.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {
namespace {

using detail::BeamSettings;

// Optional integers below this count as absent.
constexpr int absent_below = -2147483646;

std::optional<int> given(const std::optional<int>& v) {
  if (v && *v >= absent_below) return v;
  return std::nullopt;
}

// The colour steps: thresholds with one colour each; with one colour or none, the colours
// of all steps but the last are made on the way from the base colour to the last step's
// colour (white when that is not drawn).
void take_colour_steps(BeamSettings& st, const std::vector<double>& post, const std::optional<std::vector<int>>& cost) {
  int nst = static_cast<int>(post.size());
  if (nst == 0) return;
  std::vector<int> colours(static_cast<std::size_t>(nst), -1);
  bool make = false;
  if (!cost) {
    make = true;
  } else if (cost->size() == 1) {
    colours.back() = cost->front();
    make = true;
  } else if (static_cast<int>(cost->size()) < nst) {
    lq_msg(1, "Number of power steps larger than number of color steps!  Surplus steps ignored.");
    nst = static_cast<int>(cost->size());
    colours = *cost;
  } else {
    if (static_cast<int>(cost->size()) > nst)
      lq_msg(1, "Number of color steps larger than number of power steps!  Surplus steps ignored.");
    colours.assign(cost->begin(), cost->begin() + nst);
  }
  if (nst == 0) return;
  if (make) {
    std::array<double, 3> rgb{}, end{1.0, 1.0, 1.0};
    qvplot::get_color(rgb, st.fill >= 0 ? st.fill : st.ic);
    if (colours.back() >= 0) qvplot::get_color(end, colours.back());
    std::array<double, 3> step{};
    for (int c = 0; c < 3; ++c) step[c] = (end[c] - rgb[c]) / nst;
    for (int m = 0; m + 1 < nst; ++m) {
      for (int c = 0; c < 3; ++c) rgb[c] += step[c];
      colours[static_cast<std::size_t>(m)] = qvplot::set_color(rgb);
    }
  }
  st.nst = nst;
  st.post.assign(post.begin(), post.begin() + nst);
  st.cost = std::move(colours);
  st.colours_given = cost.has_value();
}

// The settings of a drawing call after their defaults; false after the frame error.
bool take_settings(const LqBeamArgs& a, BeamSettings& st) {
  const auto& s = detail::store_state();
  const auto& ts = detail::trace_stores();
  st.bw = a.bw.value_or(0.0);
  st.lc = given(a.lc);
  st.fill = a.fill.value_or(-1);
  st.ic = st.lc ? std::max(*st.lc, 0) : std::max(st.fill, 1);
  st.lp = a.lp.value_or(-1);
  st.lw = a.lw.value_or(-s.lwcs);
  st.frm = a.frm.value_or(0);
  if (st.frm > s.nfrm) {
    lq_msg(2, "A frame '" + detail::num(st.frm) + "' has not been set up yet!  Plot skipped.");
    return false;
  }
  st.frs = a.frs.value_or(s.bm(ts.ib_).seg[0]);
  st.lrs = a.lrs.value_or(0) <= 0 ? ts.irn : *a.lrs;

  st.rnfs = a.rnfs.value_or(0.0);
  st.prsn = false;
  if (st.rnfs > 0 || (a.rnci && *a.rnci >= 0)) {
    if (st.rnfs == 0) st.rnfs = 3.0;
    st.rnci = a.rnci.value_or(1);  // colour 0 is the background: numbers without a colour are drawn in 1
    st.prsn = st.rnci >= 0;
  }
  if (!detail::drawable_size(st.rnfs)) {
    lq_msg(2, "Size of the segment numbers 'rnfs' = " + std::string(qvutil::trim_right(qvutil::r2c(st.rnfs, "S*6"))) +
                  " cannot be drawn!  Numbers skipped.");
    st.rnfs = 0.0;
    st.prsn = false;
  }
  // The request for a stepwise page is lq_exit's own call; such a value from a caller is none.
  st.cls = given(a.cls).value_or(-1);
  st.pmin = a.pmin.value_or(0.0);
  if (a.waist) {
    st.tangential = a.waist->find_first_of("tT") != std::string::npos;
    st.sagittal = a.waist->find_first_of("sS") != std::string::npos;
  }
  if (a.post) take_colour_steps(st, *a.post, a.cost);
  return true;
}

// Records the settings of a stepwise drawing; the next lq_exit writes its pages. A later
// start replaces an earlier one.
void start_stepwise(BeamSettings&& st) {
  auto& s = detail::store_state();
  auto& d = detail::drawing_state();
  d.stepwise = 1;
  s.nudo_bs = s.nudo + 1;
  d.ilrs_s = st.frs > 0 ? st.frs - 1 : 0;  // no overflow for the lowest int
  d.saved = std::move(st);
}

bool drawable() {
  const auto& s = detail::store_state();
  const int ib = detail::trace_stores().ib_;
  return detail::layout_frame_exists() && ib != 0 && s.bm.holds(ib);
}

}  // namespace

void lq_beam(const LqBeamArgs& a) {
  if (!drawable()) return;
  qvutil::TraceScope trace("LQ_BEAM");
  BeamSettings st;
  if (!take_settings(a, st)) return;
  if (detail::drawing_state().duo_bs == 1 && st.cls >= 0) {
    start_stepwise(std::move(st));
    return;
  }
  detail::begin_beam_object();
  detail::draw_beam(st, st.lrs);
}

namespace detail {

void write_stepwise_page() {
  auto& s = store_state();
  auto& d = drawing_state();
  if (!drawable()) {
    // Nothing to draw the pages with: the drawing ends without them.
    d.stepwise = 0;
    d.saved = BeamSettings{};
    return;
  }
  qvutil::TraceScope trace("LQ_BEAM");
  BeamSettings st = d.saved;
  int k = d.ilrs_s;
  if (d.ilrs_s < st.lrs) {
    k = d.ilrs_s + 1;
  } else {
    d.stepwise = 0;  // the last page, with the whole beam and no highlight
    st.cls = -1;
  }
  // A page of the document: the plot package counts it, so that its own next page and the
  // page count at the end run on after it.
  qvplot::page += 1;
  s.npg = qvplot::page;
  qvplot::ps_out({"GS showpage GR"}, 1);
  qvplot::ps_out({"%%Page: " + num(k), num(s.npg)}, 1);
  qvplot::ps_out({"QVpid XO"});
  for (int i = 1; i <= s.nudo_bs; ++i) qvplot::ps_out({"LQudo" + num(i), "XO"});
  d.ilrs_s = k;
  draw_beam(st, k);
}

void release_stepwise_steps() {
  auto& saved = drawing_state().saved;
  std::vector<double>().swap(saved.post);
  std::vector<int>().swap(saved.cost);
  saved.nst = 0;
}

}  // namespace detail
}  // namespace lucetra
