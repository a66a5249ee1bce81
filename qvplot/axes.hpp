// Plot package: axes with ticks and labels, the list of labelled values, grids.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvplot {

// Parameters of ps_axis, in the routine's order. Lengths in the user length
// unit (mm unless ps_init chose another), angles in radians, texts used
// without trailing blanks.
struct PsAxisArgs {
  std::optional<int> n{};                          // frame number, default 0
  std::optional<double> dx{}, dy{};                // offset of the origin of all axes of the call
  std::optional<double> len{};                     // axis length, for every letter
  std::optional<double> beg{}, end{};              // values at the axis start and end, for every letter
  std::optional<int> log{};                        // nonzero: logarithmic scale, for every letter
  std::optional<double> angle{};                   // direction of free axes before any x, y or z letter
  std::optional<int> an{};                         // label side (sign); 0: no labels, title or unit
  std::optional<int> tm{};                         // tick side (sign) and length factor; 0: no ticks
  std::optional<double> fs_at{};                   // title size
  std::optional<double> fs_tl{};                   // tick-label size (also factor and unit text)
  std::optional<double> dist{};                    // distance of the free axis of the letter a
  std::optional<int> ex_tl{};                      // exponent limit of the labels
  std::optional<double> d_tl{};                    // least distance between labelled ticks
  std::optional<double> a_tl{};                    // direction of the tick-label texts on the page
  std::optional<std::string> tltext{};             // label texts separated by ";"
  std::optional<std::vector<double>> tlpos{};      // values at which the label texts stand
  std::optional<std::vector<double>> ltics{};      // values that get long ticks
  std::optional<double> d_tm{};                    // least distance between ticks
  std::optional<double> tmlen{};                   // length of a short tick
  std::optional<std::string> title{};              // axis title
  std::optional<std::string> unit{};               // unit text, or the codes "1", "2", "3"
  std::optional<std::string> axes{};               // axis letters
  std::optional<double> xu{}, yu{};                // move the origin to these user values of the frame
  std::optional<int> color{};                      // colour index, default 1
  std::optional<int> font{};                       // font index, default i_fiax
  std::optional<std::string> fontname{};           // font name
  std::optional<double> lw{};                      // line width, default i_lwax
  std::optional<int> pattern{};                    // dash-pattern index
  std::optional<int> gcolor{};                     // grid colour, default 14
  std::optional<double> glw{};                     // grid line width, default 0.2
  std::optional<int> gpat{};                       // grid pattern, default 0
};

// Draws the axes of frame a.n named by the axis letters (see PsAxisArgs).
void ps_axis(const PsAxisArgs& a = {});

// The labelled values of the axis drawn last, each followed by a comma
// (at most 256 characters), and its length.
extern const std::string& text;
extern const int& i;

// Parameters of ps_grid after the frame number, in the routine's order.
struct PsGridArgs {
  std::optional<std::string> x{};                  // value list of the vertical lines
  std::optional<std::string> y{};                  // value list of the horizontal lines
  std::optional<int> color{};
  std::optional<double> lw{};
  std::optional<int> pattern{};
  std::optional<double> vb{};                      // list value that stands for the frame's begin value
  std::optional<double> ve{};                      // list value that stands for the frame's end value
};

// Grid lines across frame n at the values of the lists, clipped to the frame.
// A list: comma-separated values and runs "start:+step", ":-", ":*", ":/".
void ps_grid(int n, const PsGridArgs& a = {});

}  // namespace qvplot
