// The plot settings that every document start sets back to their defaults. The defaults are
// written once, here, as member initialisers; a document start resets them by assignment.
#pragma once

#include <array>
#include <numbers>
#include <string>

namespace qvplot::detail {

struct PlotSettings {
  double p_unit = 1.0;                 // millimetres per user length unit
  double i_unit = 0.1;                 // millimetres per paper unit
  double gsf = p_unit / i_unit;        // paper units per user length unit
  double mm = 1.0, cm = 10.0, in = 25.4, bp = 25.4 / 72.0;  // unit lengths in user units
  int cfi = 9;                         // current font index
  double cfs = 5.0;                    // current font size, user units
  double clw = 0.4;                    // current line width, user units
  int ex_tln = 3;                      // exponent limit of linear axis labels
  int ex_tlg = 4;                      // exponent limit of logarithmic axis labels
  int gnmax = 8;                       // deepest mark-up nesting level kept apart
  std::string ext = ".ps ";            // output file extension (4 characters)
  int i_clip = 0;                      // clip mode given to every frame at each page start
  int i_an = -1;                       // default side of axis labels
  int i_tm = -1;                       // default side of tick marks
  int i_fiax = 9;                      // font index of axis labels
  double i_fsat = 5.0;                 // upper bound of the default axis-title font size
  double i_fstl = 4.0;                 // upper bound of the default tick-label font size
  double i_lwax = 0.4;                 // axis line width
  double ssrf = 0.7;                   // size factor of sub- and superscripts
  double wd_ar = 1.0;                  // default arrow-head width factor
  double sg_ar = 0.0;                  // default arrow-head indentation factor
  std::array<double, 4> f_posi{50, 30, 200, 140};                            // default frame x, y, w, h
  std::array<double, 6> f_posi3d{105, 30, 150, 100, 70, std::numbers::pi / 6};  // 3-D frame, mm and rad
  int nopf = 35;                       // number of fonts
};

}  // namespace qvplot::detail
