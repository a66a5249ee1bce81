// The package's fatal message inside its own routines.
#pragma once

#include <string_view>

namespace qvplot::detail {

// Sends a fatal message of the calling routine (ps_msg kind 3). It ends the document and the
// process, except while the package's messages are suppressed (the second pass of aligned
// text), when it returns at once. Every call is therefore followed by a return that draws
// nothing more; a helper that fails this way tells its caller, which returns too.
void fatal(std::string_view text);

}  // namespace qvplot::detail
