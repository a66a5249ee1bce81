// Internals of the memory report that the tests replace or check alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvutil::detail {

// Runs a program with an argument vector (no shell) and waits for it; gives its standard
// output, or nothing when the program cannot be started.
using ToolRunner = std::optional<std::string> (*)(const std::vector<std::string>& argv);
void set_tool_runner(ToolRunner runner);  // nullptr restores the real one

// The output of a process-status tool with every line end turned into a blank and runs of
// blanks squeezed to one, split at blanks: field k (1-based), empty when there is none.
std::string status_field(std::string_view output, int k);

}  // namespace qvutil::detail
