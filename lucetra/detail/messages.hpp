// Message helpers of the layout library shared by its subsystems.
#pragma once

#include <string>
#include <string_view>

namespace lucetra::detail {

// Trimmed lucetra::i2c text of n, as numbers appear in messages.
std::string num(int n);

// A fatal message straight to the utility package's message routine: the process ends
// with status 3 without ending the run or the document.
[[noreturn]] void fatal_without_exit_routine(std::string_view text);

// Ends the process with "Call of LQ_INIT missing!  Aborted." while no layout run is open.
void require_run();

}  // namespace lucetra::detail
