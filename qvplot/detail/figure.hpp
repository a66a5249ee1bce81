// Steps that every drawing routine with a path mode shares: the style a figure or a text puts
// back, the frame test, the opening and end of a figure, and the figures open on the page.
#pragma once

#include <cstddef>
#include <string_view>

#include "qvplot/detail/settings.hpp"

namespace qvplot::detail {

// Font index, size and line width of the package at one moment.
struct StyleSnapshot {
  int cfi = PlotSettings{}.cfi;
  double cfs = PlotSettings{}.cfs;
  double clw = PlotSettings{}.clw;

  static StyleSnapshot now();
  void restore() const;
};

// Puts the style of its construction back on every return.
class StyleGuard {
 public:
  StyleGuard() : saved_(StyleSnapshot::now()) {}
  ~StyleGuard() { saved_.restore(); }
  StyleGuard(const StyleGuard&) = delete;
  StyleGuard& operator=(const StyleGuard&) = delete;

 private:
  StyleSnapshot saved_;
};

// A figure open on the page: plain (gsave and path), connected (also the connected-figure
// dictionary, closed by "E"), or refused (its beginning call wrote nothing, so its later calls
// write nothing either). The open figures of a document are part of its drawing state.
enum class OpenFigure { plain, connected, refused };

// Frame n exists and is set up on this page.
bool frame_set_up(int n);

// The share of one call in a figure, from its mode text ("be" for a whole figure, otherwise a
// letter and a blank): b or B begins a figure, e or E ends it, any other letter continues it.
enum class FigurePart { whole, begin, piece, end };
FigurePart figure_part(std::string_view mode_text);

// One call's part in the bookkeeping of open figures, for the call's whole run. A figure is
// open from the call that begins it to the call that ends it, and figures nest. A figure whose
// beginning call was refused is dropped whole: its later pieces and its end write nothing, the
// one error having been given. An end with no open figure writes nothing either. A figure whose
// ending call is refused is still ended, as is a whole figure that a call leaves open, so that
// the page never keeps a figure open by accident.
class FigureCall {
 public:
  // Decides at once whether the call is dropped; an end with no open figure gives its error.
  explicit FigureCall(std::string_view mode_text);
  ~FigureCall();
  FigureCall(const FigureCall&) = delete;
  FigureCall& operator=(const FigureCall&) = delete;

  // The call writes nothing and returns.
  bool dropped() const { return dropped_; }

 private:
  FigurePart part_;
  std::size_t depth_;                  // open figures when the call began
  bool dropped_ = false;
};

// Opening of a figure: the arrow-head clips pending on the operand stack are consumed by a call
// with a path-mode letter; a call whose mode text begins a figure opens it (begin_figure).
void open_figure_path(bool mode_given, std::string_view mode_text);
// "NP", the style to put back at the end, and the figure counted open: connected (its mode
// text holds an upper-case B, so xf opens the connected-figure dictionary) or plain.
void begin_figure(std::string_view mode_text);
// End of the innermost open figure: "E" when it is connected, then "GR", and the style goes
// back. Nothing is written when no figure is open, or when the innermost one was refused.
// `step`, when given, is the figure's last operation (a fill that ends its own "GS"): it is
// written in all these cases, in one piece with the end, so that the end stays on its line.
void end_figure(std::string_view step = {});

// End of a document: the arrow-head clip procedures still pending are taken off the operand
// stack and every open figure is ended, innermost first, so that the document leaves the
// interpreter's stacks as it found them.
void close_figures();
// Start and end of a document: no figure open, no clip procedure pending; nothing is written.
void forget_figures();

}  // namespace qvplot::detail
