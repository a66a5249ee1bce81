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

// Closes what the document written so far leaves open, so that an interpreter reads it to its
// end: an unfinished string (dropped), then from the innermost outwards every procedure with
// the saved graphics states and saves inside it, each procedure executed at once so that what
// it draws is shown; with page_level also the saved states and saves outside every procedure
// (an open figure). Writes only while a document is open.
void close_open_structure(bool page_level);

// Forgets what was left open: a new document starts with nothing open.
void reset_open_structure();

}  // namespace qvplot::detail
