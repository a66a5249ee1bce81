// Internals of the unit table that the message routine uses.
#pragma once

namespace qvutil::detail {

// Marks the unit failed and sends its fatal write-error message (once per unit).
void mark_failed(int unit);

// The allocation guard: on while an exit routine of a package is registered.
void guard_allocations();
void end_allocation_guard();

}  // namespace qvutil::detail
