// The line parser: one line of component data split into its parts (type,
// parameters with their keys and value texts, option part, label part) without
// touching a store. The reader then acts on the parsed line in this order, so
// that messages come as the line is read from left to right:
//  1. comment line: nothing; type end: the reading ends;
//  2. fault illegal_component_code: fatal, nothing is completed first;
//  3. completes_component(type): complete the open component; then a fault
//     incomplete: the error, the line is skipped;
//  4. the line opener's own checks and records (opening.hpp);
//  5. each parameter in turn: index_was_zero's error, the grating store for a
//     suffix, evaluate_param (values.hpp) and its fatal message, the value into
//     the line's records;
//  6. a fault left after the parameters: its message (index_was_zero's error first);
//  7. the end of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/reader/detail/keys.hpp"

namespace lucetra::detail {

// Kept characters of a key.
inline constexpr std::size_t key_length = 16;

// Most items of an array value; items after these are ignored.
inline constexpr int max_array_items = 1001;

enum class LineKind : std::uint8_t {
  comment,  // empty or blank, or first non-blank character "#" or "!"
  data,
};

// Why the parse of a line stopped. Every reason but incomplete is fatal.
enum class LineFault : std::uint8_t {
  none,
  illegal_component_code,  // type character that is no line type
  incomplete,              // a type that needs a parameter has none: line skipped
  missing_comma_after,     // key beginning with "+", "-" or a digit
  suffix_unreadable,       // order or index of a key suffix not readable
  keyword_missing,         // positional parameter after a keyword parameter
  illegal_key,             // key not in the type's table (also a surplus position)
  tokens_not_joined,       // the token check failed on the key or the value
  not_an_array,            // array value without closer, or nothing in it
};

// One parameter. Positions are 0-based offsets into ParsedLine::text; 32 bits
// hold them (the parser cuts longer lines) and keep the record small, so that
// starting one is a few stores.
struct ParsedParam {
  using Offset = std::uint32_t;
  int position = 0;              // 1 for the first parameter of the line
  bool keyword = false;          // written as key=value
  std::uint8_t key = 0;          // index in the type's key table (not on p lines)
  bool suffix = false;           // the key carried an order suffix
  bool index_was_zero = false;   // index 0 was written: report it, it became 1
  Offset key_begin = 0;          // key as written, left-adjusted, at most 16
  Offset key_end = 0;            //   characters, without a suffix and trailing blanks
  Offset key_full_end = 0;       // end of the key before its suffix was removed
  Offset value_begin = 0;        // value text: after "=" or the whole parameter
  Offset value_end = 0;
  int order = 0;                 // diffraction order of the suffix
  int index = 0;                 // incidence-angle index of the suffix (1 when absent)
  // Array values (rix, abs, tlc): the numbers between opener and closer.
  Offset items_begin = 0, items_end = 0;
  int items = 0;                 // commas between opener and closer plus one, at most 1001
};

struct LineFaultInfo {
  LineFault reason = LineFault::none;
  int position = 0;              // parameter at which the parse stopped
  std::string key;               // key text for the message
  bool index_was_zero = false;   // that parameter had index 0 before the fault
};

struct ParsedLine {
  static constexpr std::size_t npos = std::string::npos;

  LineKind kind = LineKind::comment;
  char type_char = ' ';                 // the type character as written
  LineType type = LineType::end;        // valid when the type character is a line type
  std::string text;                     // the line, tabs and carriage returns blanked, cut at "!"
  std::size_t text_end = 0;             // after the last non-blank character
  std::size_t type_pos = 0;
  std::size_t label_pos = npos;         // first "#" of the text
  std::size_t option_pos = npos;        // "%" that starts the option part (i and I lines)
  std::size_t params_begin = npos;      // first parameter character
  std::size_t region_end = 0;           // end (exclusive) of the parameter region
  std::vector<ParsedParam> params;      // parameters read before the parse stopped
  LineFaultInfo fault;                  // reported after the parameters above

  bool has_label() const { return label_pos != npos; }
  // The parameter character right before the label's "#", which is not read (0: none, or a
  // blank); a warning names it, since "rd=5.5# A" reads rd = 5.
  char unread_before_label() const {
    if (!has_label() || params_begin == npos || label_pos <= params_begin) return 0;
    const char c = text[label_pos - 1];
    return c == ' ' ? 0 : c;
  }
  // From the first "#" to the end of the text, "#" included (empty without one).
  std::string_view label() const;
  // From the second character after "%" up to the label part (empty without one).
  std::string_view option() const;
  std::string_view key(const ParsedParam& p) const {
    return std::string_view(text).substr(p.key_begin, p.key_end - p.key_begin);
  }
  std::string_view full_key(const ParsedParam& p) const {
    return std::string_view(text).substr(p.key_begin, p.key_full_end - p.key_begin);
  }
  std::string_view value(const ParsedParam& p) const {
    return std::string_view(text).substr(p.value_begin, p.value_end - p.value_begin);
  }
  std::string_view items(const ParsedParam& p) const {
    return std::string_view(text).substr(p.items_begin, p.items_end - p.items_begin);
  }
};

// Parses one line (a whole record or array element). The second form reuses
// the storage of out, for a reader that parses many lines.
ParsedLine parse_line(std::string_view line);
void parse_line(std::string_view line, ParsedLine& out);

// The message kind of a fault: 2 for incomplete, 3 for the others.
int line_fault_kind(LineFault reason);

// The message text of the fault of a parsed line; location is the line's
// 80-character location text.
std::string line_fault_message(const ParsedLine& line, std::string_view location);

// The error for an index 0 in a key suffix (kind 2; the index becomes 1).
std::string index_zero_message(std::string_view location);

// The fatal message for a value that could not be converted (number-conversion
// status above 0 after the parameter); key is the parameter's key text.
std::string conversion_message(std::string_view key, std::string_view location);

// The first three characters of a key without trailing blanks, as messages show it.
std::string key3(std::string_view key);

}  // namespace lucetra::detail
