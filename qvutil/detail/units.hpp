// Internals of the unit table that the message routine uses.
#pragma once

namespace qvutil::detail {

// Marks the unit failed and sends its fatal write-error message (once per unit).
void mark_failed(int unit);

}  // namespace qvutil::detail
