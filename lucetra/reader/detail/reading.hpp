// The reading itself: one source read line by line into the layout, and the
// steps of a line that the reading runs. Internal to the reader.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lucetra/reader/detail/reader_state.hpp"
#include "lucetra/store/records.hpp"

namespace lucetra::detail {

// Where a reading takes its lines from.
struct Source {
  SourceKind kind = SourceKind::array;
  std::string description;             // names the source in messages
  int unit = -1;                       // file: the unit open on it
  std::span<const std::string> lines{};  // array of texts
  bound_lines bound{};                 // or a bound array
  bool from_bound = false;
  std::optional<int> restart{};        // restart the saved ray segment of this number
  std::optional<int> frame{};
};

// One reading of a source; returns the number of input beams.
int read_source(const Source& source);

// What the reading does after a line.
enum class LineOutcome { next, end_of_data };

// The steps of one line of the running reading (line flow).
LineOutcome read_line(Reading& r, std::string_view text);

// The end of the reading's open component: the one-surface warning of a d
// component, then its completion.
void end_open_component(Reading& r);

// The reading's origin from its parent origin, its kept values and the new
// values of a line (each may be not given).
void set_ori(Reading& r, double xo, double yo, double ag, double xr, double yr);

// Reads the file of an include line (no prompt) or a bound array.
void include_file(std::string_view name, std::optional<int> frame);
void include_array(const bound_lines& lines, std::string_view name, std::optional<int> frame);

}  // namespace lucetra::detail
