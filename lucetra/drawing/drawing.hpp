// Drawing of the layout: layout frames and surfaces. Every drawing step goes into a
// numbered PostScript user object of the layout (see detail/user_objects.hpp).
#pragma once

#include <optional>
#include <string>

namespace lucetra {

// ---------------------------------------------------------------- layout frames
struct LqFrameArgs {                   // parameters 5 to 19, in the routine's order
  std::optional<double> xp{};          // x position of the frame on the paper, mm (25.0)
  std::optional<double> yp{};          // y position of the frame on the paper, mm (25.0)
  std::optional<double> scale{};       // paper length per real length (1.0)
  int* nfr{};                          // out: receives the new frame's number when given
  std::optional<std::string> axes{};   // axis letters: x, X, y, Y and "." ("Xx" and "Yy")
  std::optional<double> d_tl{};        // distance of tick labels, mm; remembered for later frames (25.0)
  std::optional<double> d_tm{};        // distance of tick marks, mm; remembered for later frames (5.0)
  std::optional<int> ex_tl{};          // exponent limit of the axis labels (5)
  std::optional<int> gcolor{};         // grid colour index
  std::optional<int> gpat{};           // grid dash-pattern index
  std::optional<double> glw{};         // grid line width, mm (0.2 when gcolor, gpat or grid is given)
  std::optional<double> grid{};        // grid spacing, layout units (no grid of its own)
  std::optional<int> clip{};           // clip mode of the frame (1)
  std::optional<int> bgcolor{};        // background colour index (0 in the record)
  std::optional<std::string> units{};  // letters x, X, y, Y: the length unit's name labels those axes
};
// Creates the next layout frame: the window (x1, y1) .. (x2, y2) in layout units, its plot
// frame, grid and axes, its four frame surfaces and the outside frame around all frames.
// Does nothing while plotting is off. Fatal (the process ends, status 3): no run started,
// or a scale of 0 or below, both without ending the document; grid lines closer than 1 mm
// on paper, after the run and the document are ended.
void lq_frame(double x1, double y1, double x2, double y2, const LqFrameArgs& a = {});

// ---------------------------------------------------------------- surfaces
struct LqSurfArgs {                    // the ten parameters, in the routine's order
  std::optional<int> color_rt{};       // colour of surfaces whose action string holds r or t (lcrs)
  std::optional<int> pattern{};        // dash-pattern index of the outlines
  std::optional<double> lw{};          // line width of the outlines, mm (lwcs)
  std::optional<int> label_color{};    // colour of the labels; 0 draws no labels (1)
  std::optional<double> label_size{};  // label size, mm (fslb_)
  std::optional<int> font{};           // font index
  std::optional<std::string> fontname{};  // font name
  std::optional<double> number_size{}; // size of the surface numbers, mm; positive: numbers on (3.0)
  std::optional<int> number_color{};   // colour of the surface numbers; positive: on, negative: off
  std::optional<int> frame{};          // the one frame to draw in; below 1: every frame
};
// Draws every component surface in the layout frames whose letter it carries: its outline
// in a colour by its line colour or its action letters, optionally its number, and its
// label where its label-position text places it. Draws nothing while no layout frame exists.
void lq_surf(const LqSurfArgs& a = {});

}  // namespace lucetra
