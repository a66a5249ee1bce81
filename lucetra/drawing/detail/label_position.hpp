// The label-position text of a surface (the text after "@" in its label), read into a
// plain value before anything is drawn.
#pragma once

#include <optional>
#include <string_view>

namespace lucetra::detail {

struct LabelPlace {
  char horizontal = 'l';               // l: the text starts at the point, c: centred on it, r: ends at it
  char vertical = ' ';                 // b, c or t; blank when the text names none (as b)
  double dx = 0, dy = 0;               // offset of the point from the surface's centre, layout units
  double f = 1;                        // factor of the label size
};

// A horizontal letter l, c or r (else l, nothing taken), then a vertical letter b, c or t
// when the next character is one, then up to three numbers dx, dy, f in free format
// (separated by blanks or commas; two commas in a row leave a value as it is, "/" ends the
// list, "r*v" repeats v r times). Upper case acts like lower case. Returns nothing when the
// numbers cannot be read; running out of text is no failure.
std::optional<LabelPlace> read_label_position(std::string_view text);

}  // namespace lucetra::detail
