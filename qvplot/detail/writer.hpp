// Output writer internals that other subjects of the package use.
#pragma once

#include <string_view>

namespace qvplot::detail {

// Ends the pending line of ps_out (if any) and writes `line` as one whole record
// to the PostScript output, without its trailing blanks. For the few places that
// copy whole lines (inserted files, the EPS conversion).
void write_ps_line(std::string_view line);

// Writes the pending line of ps_out, if any, whatever the saved default says.
void end_ps_line();

}  // namespace qvplot::detail
