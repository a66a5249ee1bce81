// Texts that lq_frame hands to the plot package, built as plain values.
#pragma once

#include <string>
#include <string_view>

namespace lucetra::detail {

// The grid's value list of one direction, 24 characters: the multiple of the spacing at or
// below the window's smaller end and the spacing as the step ("-1.50000E+03:+2.000E+02 ").
std::string grid_value_list(double smallest, double spacing);

// The letters of the axes of one direction (axis 'x' or 'y') in an axis-letter text: walking
// from its end, each letter of that axis is taken, and a "." when the character taken last
// follows it directly; the first two taken, blank-padded.
std::string axis_letters(std::string_view letters, char axis);

}  // namespace lucetra::detail
