// Pure parts of the reading's sources: how input_f classifies a file name,
// the command-line name, the restart labels, and the message texts of the
// start and end of a reading.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lucetra::detail {

enum class FileNameKind {
  standard_input,  // "*"
  command_line,    // blank, or digits and blanks only: a name from the command line
  direct,          // any other name
};

FileNameKind file_name_kind(std::string_view name);

// The file name a command-line kind of name stands for: blank takes argument 1,
// or argument 0 followed by ".lqd" when that is blank too; digits take that
// argument (blank when there is none). args[0] is the program name.
std::string command_line_file_name(std::string_view name, std::span<const std::string> args);

// The labels of a restart text: separated by commas, leading commas and blanks
// skipped, trailing blanks insignificant; blanks inside a label are kept.
std::vector<std::string_view> restart_labels(std::string_view text);

// Messages. Texts with "\\\\" start a new line of the message.
std::string file_prompt_message(std::string_view name);        // note, output line left open
std::string file_not_found_message(std::string_view name);     // error, the file is skipped
std::string input_notice(std::string_view description);        // note at the start of a reading
std::string read_error_message(std::string_view location, std::string_view description);  // fatal
// Fatal: a file record longer than the reader takes, and one that holds a NUL byte.
std::string record_too_long_message(std::size_t limit, std::string_view location);
std::string not_text_message(std::string_view location);
std::string restart_note(long long segment, std::string_view label);
std::string restart_error(std::string_view label);

}  // namespace lucetra::detail
