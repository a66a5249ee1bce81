// The beam tracer's public entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lucetra {

// Traces input beam `ib` (default 1) through the layout. `file` names the evaluated-data
// file ("*": standard output; blank or absent: none); a trace naming the file already
// open appends to it after a line holding one blank, any other name replaces that file.
// `data` receives the data lines, one piece per element, each element keeping its length.
// `requests` names surfaces, each optionally followed by "@" and the wanted hit, whose
// hitting segment the trace keeps. Before any component data is read the fatal message
// "No optical component data read in yet!" ends the run.
void lq_trace(std::optional<int> ib = std::nullopt, std::optional<std::string_view> file = std::nullopt,
              std::vector<std::string>* data = nullptr, std::optional<std::string_view> requests = std::nullopt);

}  // namespace lucetra
