/*
 * Turns the text that selects a source into a file name or restart labels, and words the messages
 * of a reading. A name classed as command_line suits command_line_file_name, which expects nothing
 * but digits and blanks. The message builders append descriptions and locations that bring their
 * own leading blank, so the words before them end without one.
 */
#include "lucetra/reader/detail/sources.hpp"

#include <charconv>

#include "lucetra/reader/detail/location.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

FileNameKind file_name_kind(std::string_view name) {
  std::size_t b = 0;
  while (b < name.size() && name[b] == ' ') ++b;
  const std::string_view t = rtrim(name.substr(b));
  if (t == "*") return FileNameKind::standard_input;
  // An empty text skips the loop and so counts as a command-line name, like "2" or "1 2".
  for (const char c : t)
    if (c != ' ' && (c < '0' || c > '9')) return FileNameKind::direct;
  return FileNameKind::command_line;
}

std::string command_line_file_name(std::string_view name, std::span<const std::string> args) {
  // An index past the last argument gives an empty name instead of reading outside the span.
  auto arg = [&](std::size_t k) { return k < args.size() ? std::string(rtrim(args[k])) : std::string(); };
  std::string digits;
  // Blanks between digits vanish too: "1 2" asks for argument 12.
  for (const char c : name)
    if (c != ' ') digits += c;
  if (digits.empty()) {
    std::string n = arg(1);
    if (n.empty()) n = arg(0) + ".lqd";
    return n;
  }
  std::size_t k = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  if (res.ec != std::errc()) return {};  // a number beyond every argument
  return arg(k);
}

// The labels are views into text, which must outlive them. For " a b ,,c" the result is "a b" and
// "c": empty labels never appear, since each one starts at a character that is neither comma nor
// blank.
std::vector<std::string_view> restart_labels(std::string_view text) {
  std::vector<std::string_view> labels;
  std::size_t p = 0;
  // Each label ends at a comma that the next search starts after.
  while (true) {
    while (p < text.size() && (text[p] == ',' || is_blank(text[p]))) ++p;
    if (p >= text.size()) break;
    std::size_t e = text.find(',', p);
    if (e == std::string_view::npos) e = text.size();
    labels.push_back(rtrim(text.substr(p, e - p)));
    p = e;
  }
  return labels;
}

std::string file_prompt_message(std::string_view name) {
  std::string s = "\\\\File \"";
  s += rtrim(name);
  s += "\" not found or cannot be opened!\\\\Enter filename for optical component data: ";
  s += qvutil::bell;
  return s;
}

std::string file_not_found_message(std::string_view name) {
  std::string s = "File \"";
  s += rtrim(name);
  s += "\" not found or cannot be opened!  Skipped.";
  return s;
}

std::string input_notice(std::string_view description) {
  std::string s = "Input of optical component data from";
  // Drops the 9 characters " of input", so " of input file 'a.lqd'" ends the notice as "from file
  // 'a.lqd'". The size check keeps substr from throwing on a shorter description.
  if (description.size() > 9) s += description.substr(9);
  return s;
}

std::string read_error_message(std::string_view location, std::string_view description) {
  std::string s = "Occured";
  // The short form has no final point, because the sentence goes on after it.
  s += short_location(location);
  s += " while reading";
  // Drops " of", which leaves "while reading input file 'a.lqd'".
  if (description.size() > 3) s += description.substr(3);
  s += '.';
  return s;
}

std::string record_too_long_message(std::size_t limit, std::string_view location) {
  std::string s = "Line longer than ";
  s += int_text(static_cast<long long>(limit));
  s += " characters!  Aborted.\\\\Found";
  s += location;
  return s;
}

std::string not_text_message(std::string_view location) {
  std::string s = "Line holds a NUL character: no text!  Aborted.\\\\Found";
  s += location;
  return s;
}

std::string restart_note(long long segment, std::string_view label) {
  std::string s = "\\\\Restart ray segment ";
  s += int_text(segment);
  s += " saved as '";
  s += label;
  s += '\'';
  return s;
}

std::string restart_error(std::string_view label) {
  std::string s = "No saved ray segment found with label '";
  s += label;
  s += "'!";
  return s;
}

}  // namespace lucetra::detail
