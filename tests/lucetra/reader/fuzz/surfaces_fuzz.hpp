// One robustness pass of the surface side of the reader over a block of component
// data: every surface line is completed in a layout and every component closed, with
// the lines that would end the process passed over. Shared by the random-line test and
// the libFuzzer target; the first call starts a layout run without plotting or messages.
#pragma once

#include <string_view>

namespace surfaces_fuzz {

// Returns the number of surface lines completed.
int run_one(std::string_view data);

}  // namespace surfaces_fuzz
