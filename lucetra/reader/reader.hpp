// Reading component data: from a file (or standard input) and from an array of
// lines, and the restart of ray segments kept by a trace as new input beams.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lucetra {

// Reads the component data of a file: "*" is standard input; a blank name or a
// string of digits takes the name from the command line (argument 1, or the
// program name + ".lqd"; digits k: argument k) and asks on the terminal for
// another when it does not exist. text is accepted and not used; frame (not 0)
// fills component interiors in that layout frame only. Returns the number of
// input beams defined (the number of the last one), also when the file is skipped.
int input_f(std::string_view file, std::optional<std::string_view> text = std::nullopt,
            std::optional<int> frame = std::nullopt);

// Reads the component data of an array, one element a line (name: the array's
// name for messages), then restarts the saved segments named by the labels of
// restart (separated by commas) as new input beams. Without lines and restart
// it resets the origin that later restarts start from. Returns the number of
// input beams defined (after restarts, the number of the last restarted one).
int input_c(std::optional<std::span<const std::string>> lines = std::nullopt,
            std::optional<std::string_view> restart = std::nullopt, std::optional<int> frame = std::nullopt,
            std::optional<std::string_view> name = std::nullopt);

}  // namespace lucetra
