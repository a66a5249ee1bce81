// The names of the stored points that ps_text has defined in the current document, so that a
// placement refers only to a point that exists: an unknown name would stop the interpreter.
#pragma once

#include <string>
#include <string_view>

namespace qvplot::detail {

// Notes the stored point of point_name's form ("@" + a caller's name, or "sp" + a frame number).
void note_stored_point(std::string_view name);
// True for a name of point_name's form that a placement may use: a frame's own point, which
// ps_frame defines on every page, or one noted in this document.
bool stored_point_known(std::string_view name);
// False, with the error "Stored point '<name>' has not been defined!  <consequence>" of the
// calling routine, when a name of point_name's form is not known.
bool stored_point_defined(std::string_view name, std::string_view consequence);
// At the start of a document: no caller's point is known.
void forget_stored_points();

}  // namespace qvplot::detail
