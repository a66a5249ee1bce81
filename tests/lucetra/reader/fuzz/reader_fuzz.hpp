// One robustness pass over a block of component data: every line is parsed,
// every parameter evaluated and checked, every message text built. Shared by
// the random-line test and the libFuzzer target.
#pragma once

#include <string_view>

namespace reader_fuzz {

void run_one(std::string_view data);

}  // namespace reader_fuzz
