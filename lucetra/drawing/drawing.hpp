// Drawing of the layout: layout frames, surfaces and traced beams. Every drawing step goes into a
// numbered PostScript user object of the layout (see detail/user_objects.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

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
// Does nothing while plotting is off. Refused with an error before anything is written (the
// frame skipped): a window corner that is not a number, a frame beyond a kilometre of paper or
// of a side below the plot package's floor of sizes, a position xp or yp off the paper, a tick
// distance d_tl or d_tm that the axes cannot take. Fatal (the process ends, status 3): no run started,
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
  std::optional<double> number_size{}; // size of the surface numbers, mm (3.0); numbers are off unless
                                       // a positive size or a positive colour is given
  std::optional<int> number_color{};   // colour of the surface numbers (the plot package's); positive:
                                       // numbers on, negative: off even with a size
  std::optional<int> frame{};          // the one frame to draw in; below 1: every frame
};
// Draws every component surface in the layout frames whose letter it carries: its outline
// in a colour by its line colour or its action letters, optionally its number, and its
// label where its label-position text places it. Draws nothing while no layout frame exists.
void lq_surf(const LqSurfArgs& a = {});

// ---------------------------------------------------------------- beams
struct LqBeamArgs {                    // the fifteen parameters, in the routine's order
  std::optional<double> bw{};          // width factor; 0: centre lines (0)
  std::optional<int> lc{};             // line colour; below -2147483646 counts as absent
  std::optional<int> lp{};             // dash pattern; negative: a new one for centre lines, solid contours (-1)
  std::optional<double> lw{};          // line width, mm; its sign: outline a filled contour or not (-lwcs)
  std::optional<int> fill{};           // fill colour of contours; negative: no fill (-1)
  std::optional<std::vector<double>> post{};  // power thresholds of the colour steps
  std::optional<std::vector<int>> cost{};     // colour indices of the colour steps
  std::optional<double> rnfs{};        // size of the segment numbers, mm (0; 3.0 once numbers are on)
  std::optional<int> rnci{};           // colour of the segment numbers; 0 or more switches them on
  std::optional<double> pmin{};        // segments of a smaller power are not drawn (0)
  std::optional<int> frm{};            // layout frame; 0 or less: every frame (0)
  std::optional<int> frs{};            // first ray segment (the current beam's first)
  std::optional<int> lrs{};            // last ray segment; 0 or less: the newest (0)
  std::optional<int> cls{};            // highlight colour; 0 or more starts a stepwise drawing (-1)
  std::optional<std::string> waist{};  // "t"/"T" marks tangential waists, "s"/"S" sagittal ones (both)
};
// Draws the ray segments of the current beam into the layout frames: centre lines with
// waist markers and segment numbers (width factor 0), or the contours of the Gaussian beam
// at plus and minus bw beam radii between the segment's surfaces, filled, outlined or both,
// their colour following the segment's power in steps. A highlight colour of 0 or more only
// records the settings: the next lq_exit writes one page per segment, the newest one
// highlighted. Draws nothing while no layout frame exists or no beam is current.
void lq_beam(const LqBeamArgs& a = {});

}  // namespace lucetra
