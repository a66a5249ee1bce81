// Steps shared by the drawing routines with path modes.
#include "qvplot/detail/figure.hpp"

#include <string>
#include <vector>

#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"

namespace qvplot::detail {
namespace {

// Stack of the figures begun and not yet ended, innermost at the back; refused entries hold the
// place of figures of which nothing was written.
std::vector<OpenFigure>& open_figures() { return state().open_figures; }

}  // namespace

StyleSnapshot StyleSnapshot::now() {
  const auto& s = state();
  return {s.cfi, s.cfs, s.clw};
}

void StyleSnapshot::restore() const {
  auto& s = state();
  s.cfi = cfi;
  s.cfs = cfs;
  s.clw = clw;
}

// The range and allocation tests come first, since fr(n) may only be read once both hold.
bool frame_set_up(int n) {
  const auto& s = state();
  return n <= s.nfr && s.fr.allocated() && s.fr(n).notset != 1;
}

// Letters may stand anywhere in the text: "BE" gives whole, "b" begin, "e" end, and a text with
// none of them, even an empty one, piece.
FigurePart figure_part(std::string_view mode_text) {
  const bool begins = mode_text.find_first_of("bB") != std::string_view::npos;
  const bool ends = mode_text.find_first_of("eE") != std::string_view::npos;
  return begins && ends ? FigurePart::whole : begins ? FigurePart::begin : ends ? FigurePart::end : FigurePart::piece;
}

FigureCall::FigureCall(std::string_view mode_text) : part_(figure_part(mode_text)) {
  auto& open = open_figures();
  const bool in_refused = !open.empty() && open.back() == OpenFigure::refused;
  switch (part_) {
    case FigurePart::whole:
      break;
    case FigurePart::begin:
      // A figure begun inside a dropped one is dropped with it; its end finds it.
      if (in_refused) {
        open.push_back(OpenFigure::refused);
        dropped_ = true;
      }
      break;
    case FigurePart::piece:
      dropped_ = in_refused;
      break;
    case FigurePart::end:
      if (open.empty()) {
        ps_msg(2, "No figure is open to be ended!  Nothing drawn.");
        dropped_ = true;
      } else if (in_refused) {
        open.pop_back();
        dropped_ = true;
      }
      break;
  }
  // Taken after the switch, so for an end the count still includes the figure to be ended, while
  // for a begin or whole it excludes the new one.
  depth_ = open.size();
}

FigureCall::~FigureCall() {
  if (dropped_) return;
  auto& open = open_figures();
  switch (part_) {
    case FigurePart::begin:
      // The stack did not grow, so the routine returned before begin_figure; the refused entry
      // makes later pieces and the matching end drop out too.
      if (open.size() <= depth_) open.push_back(OpenFigure::refused);
      break;
    case FigurePart::whole:
      while (open.size() > depth_) end_figure();
      break;
    // With depth_ 1, a figure the routine left open is ended here; if it already called
    // end_figure, the size is 0 and nothing is written twice.
    case FigurePart::end:
      while (open.size() >= depth_ && !open.empty()) end_figure();
      break;
    case FigurePart::piece:
      break;
  }
}

void open_figure_path(bool mode_given, std::string_view mode_text) {
  auto& s = state();
  // The pending count goes out ahead of the new path and is zeroed, so that close_figures does not
  // pop the same entries again.
  if (mode_given && s.noa > 0) {
    ps_out({inum(s.noa), "AC"});
    s.noa = 0;
  }
  if (mode_text.find_first_of("bB") != std::string_view::npos) begin_figure(mode_text);
}

void begin_figure(std::string_view mode_text) {
  ps_out({"NP"});
  state().figure_style = StyleSnapshot::now();
  // A 'B' wins over a 'b'; the kind decides whether end_figure writes E before GR.
  open_figures().push_back(mode_text.find('B') != std::string_view::npos ? OpenFigure::connected
                                                                         : OpenFigure::plain);
}

// A step such as "FI" gives "FI GR" for a plain figure, and "FI E" then "GR" for a connected one.
void end_figure(std::string_view step) {
  auto& open = open_figures();
  // With no figure open, or a refused one (nothing of it was written), only the step is written.
  const OpenFigure innermost = open.empty() ? OpenFigure::refused : open.back();
  if (!open.empty()) open.pop_back();
  const std::string before = step.empty() ? std::string() : std::string(step) + " ";
  if (innermost == OpenFigure::refused) {
    if (!step.empty()) ps_out({step});
    return;
  }
  if (innermost == OpenFigure::connected) {
    ps_out({before + "E"});
    ps_out({"GR"});
  } else {
    ps_out({before + "GR"});
  }
  state().figure_style.restore();
}

void close_figures() {
  auto& s = state();
  if (s.noa > 0) {
    ps_out({inum(s.noa), "{pop}repeat"});
    s.noa = 0;
  }
  while (!s.open_figures.empty()) end_figure();
}

// Unlike close_figures, this writes nothing to the document.
void forget_figures() {
  auto& s = state();
  s.open_figures.clear();
  s.noa = 0;
}

}  // namespace qvplot::detail
