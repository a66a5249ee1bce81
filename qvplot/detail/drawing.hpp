// Helpers shared by the drawing primitives and the text routines.
#pragma once

#include <string>

namespace qvplot::detail {

// A negative frame number, or an existing frame whose clip mode is negative: the drawing
// routine returns at once, silently and without a trace entry.
bool frame_skipped(int n);
// A frame above the table or not set up on this page: fatal "A frame #<n> has not yet been set up!".
void require_frame(int n);

// Number texts without their trailing blanks, in the package's default formats unless named.
std::string num(double x, const char* fmt = nullptr);
std::string inum(int n);

}  // namespace qvplot::detail
