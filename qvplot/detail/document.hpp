// Document and page set-up internals that other subjects of the package use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvplot::detail {

// For routines used before any ps_init of the process: when no ps_init has run
// yet, warns "Call of PS_INIT is missing!  A default call is performed
// automatically." (through ps_msg, so the caller's trace name heads it) and calls
// ps_init with every parameter absent except `prt`. Does nothing once a
// ps_init has run (also after ps_exit).
void default_ps_init(std::optional<std::string_view> prt = std::nullopt);

// The built-in page-identification text, blank-padded to 72 characters.
std::string default_page_id();

}  // namespace qvplot::detail
