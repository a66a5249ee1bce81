// The run shared by the tov6 layout programs: each program holds its own component-data
// lines and hands them, with the name of its evaluated-data file, to run_layout.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace programs {

inline constexpr std::size_t line_length = 128;  // length of every component-data line
using Line = std::array<char, line_length>;

// The program's data: `lqd` the top-level component data, `mir` the mirror definition
// bound as "mirror", `tt` the tip-tilt definition bound as "tt". bind_c refers to `mir` and
// `tt` until lq_exit, so the arrays must have static storage.
struct TableData {
  std::array<std::string, 100>& lqd;
  std::array<Line, 3>& mir;
  std::array<Line, 8>& tt;
};

// The start of every tov6 program: the command line for the library, and a closed pipe on
// standard output made a write error (the run ends with its message and status 3) instead of
// a signal that ends the program in silence.
void start_program(int argc, char** argv);

// Element `index` (1-based) of an array of lines, set to text blank-padded to 128 characters.
void set_line(std::array<std::string, 100>& lines, std::size_t index, std::string_view text);
template <std::size_t N>
void set_line(std::array<Line, N>& lines, std::size_t index, std::string_view text) {
  Line& l = lines.at(index - 1);
  l.fill(' ');
  text.copy(l.data(), std::min(text.size(), l.size()));
}

// The mirror and tip-tilt definitions, the same in every tov6 program; the elements left
// unassigned are blank.
void set_mirror_lines(std::array<Line, 3>& mir);
void set_tiptilt_lines(std::array<Line, 8>& tt);

// Lays out, traces and draws the table on one page: the PostScript file is named after the
// program, the evaluated data of the marked surfaces go to data_file.
void run_layout(const TableData& data, std::string_view data_file);

}  // namespace programs
