// Print formats and printed data lines of ray segments: the column key table, the
// parsing of a format (outform), the data line of the current segment (orsd) and the
// writing of one value (number). Lines are built in a working line of 160 positions,
// counted from 1; position 1 is a gutter that the terminal and the file do not show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lucetra/tracer/detail/trace_state.hpp"

namespace lucetra::detail {

inline constexpr int line_length = 160;
// A line whose position passes this goes out in pieces.
inline constexpr int piece_limit = 100;
// Column slots per format: codes in 1 .. 32, an end mark after the last column.
inline constexpr int column_slots = 32;
inline constexpr int max_columns = column_slots - 1;
// Widths of integer columns stop here, so that a field always fits the working line.
inline constexpr int max_integer_width = 99;

// Column classes of the key table.
enum class ColumnClass { none, label, integer, action, medium, number };

struct ColumnKey {
  const char* key;                     // at most 4 characters, compared exactly
  const char* stem;                    // heading, or its stem before the unit
  enum class Unit { none, length, angle, per_length, per_area } unit;
  ColumnClass cls;
};
// The 59 keys by column code 0 .. 58; code 0 is the blank key.
const ColumnKey& column_key(int code);
inline constexpr int column_codes = 59;
// Column code of a key, 0 when the key is not in the table.
int column_code(std::string_view key);
// Heading of a column code with the length unit `ul` and the angle unit `ua`, cut at 10.
std::string column_heading(int code, std::string_view ul, std::string_view ua);

// A text written into the working line at position `pos` (from 1); the rest of the line is
// blanked and anything beyond position 160 dropped. A text starting before position 1 loses
// its characters before it.
void put_text(std::string& line, int pos, std::string_view text);
// The position after the line's last non-blank character.
int after_last_nonblank(std::string_view line);
// The integer n right-aligned in a field of w positions; a number with more digits takes
// as many positions as it needs, so that it never loses one.
std::string integer_field(int n, int w);

// Writes x at position p (after the last non-blank character when p is absent) with |nd|
// significant digits, the reciprocal when nd < 0; mode 1 terminal, 2 file and array.
// A given p is set to the position after the line's last non-blank character.
void number(double x, int nd, std::string& line, int* p = nullptr, std::optional<int> mode = std::nullopt);

// Parses print format k (1 terminal, 2 file and array) with the length unit's name `ul`:
// fills the codes and widths of iout, builds the heading pieces and shows (k = 1) or
// writes (k = 2) the heading.
void outform(trace_state& t, int k, std::string_view ul);
// Shows the heading pieces of format 1 as one terminal line (after a title or an empty note).
void show_heading(const trace_state& t);
// Prints the current segment in the columns of format k: k = 1 on the terminal, k = 2 in
// the data file and the output-data array.
void orsd(trace_state& t, int k);

}  // namespace lucetra::detail
