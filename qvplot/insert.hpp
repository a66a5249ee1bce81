// Plot package: outside PostScript and EPS files in the document, copied in place or kept
// as named forms that can be drawn any number of times.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qvplot {

// Parameters of ps_insert, in the routine's order; every one may be absent. Lengths in the
// package's length unit (mm unless ps_init chose another), angles in radians. A text is used
// only when it holds a non-blank character.
struct PsInsertArgs {
  std::optional<int> n{};                          // frame; absent: the file is only defined as a form
  std::optional<std::string> file{};               // PostScript file, used without trailing blanks
  std::optional<double> xu{}, yu{};                // reference point in user units
  std::optional<double> xl{}, xc{}, xr{};          // reference x in mm from the left edge / centre / right edge
  std::optional<double> dx{};                      // x offset of the picture at scale 1, mm
  std::optional<double> yb{}, ym{}, yt{};          // reference y in mm from the bottom edge / centre / top edge
  std::optional<double> dy{};                      // y offset of the picture at scale 1, mm
  std::optional<double> angle{}, shear{};
  std::optional<double> sx{}, sy{};                // scales of the picture (1, sx)
  std::optional<int> clip{};                       // clip switch of the placement
  std::optional<std::string> form{};               // name of the form to define or to draw
  std::optional<std::array<int, 4>> bbox{};        // form's box in points (llx, lly, urx, ury); zeros: none
};

// file and n: the file is copied in place. file with form, or file without n: the file
// becomes a form (named after the file when form is absent), drawn at once when n is given.
// form and n without file: a form defined earlier in this document is drawn.
void ps_insert(const PsInsertArgs& a = {});

}  // namespace qvplot
