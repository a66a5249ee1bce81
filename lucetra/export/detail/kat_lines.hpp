// Text builders of the FINESSE file: names, numbers, comments and whole lines from plain
// values, with no store or file touched, so each can be checked alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lucetra::detail {

inline constexpr std::size_t kat_line_length = 160;    // longest line written
inline constexpr std::size_t kat_cavity_length = 80;   // longest cavity line
inline constexpr std::size_t kat_node_length = 8;      // longest node name
inline constexpr std::size_t kat_file_length = 32;     // longest file name, extension included

// Ports: mirror sides 1 and 2 ("f", "b"); beam-splitter ports 1 to 4 ("w", "n", "e", "s").
char mirror_letter(int port);
char splitter_letter(int port);

// A real as FINESSE reads it: the saved default format of the number texts, trimmed;
// a value whose text counts as zero is written "0".
std::string kat_real(double x);
// A real in the fixed format of refractive indexes ("F*6").
std::string kat_index(double n);
// An integer, left-aligned without blanks.
std::string kat_int(int n);

// The text with every control character replaced by "_" (file names) or removed (labels).
std::string without_controls(std::string_view s, std::optional<char> replacement);

// `code` with its comment from the comment column on: column max(40, 8 * ceiling((n + 2) / 8))
// for a code of n characters; trailing blanks dropped, cut at 160 characters.
std::string with_comment(std::string_view code, std::string_view comment);

// The name of the FINESSE file: `file` left-adjusted (a final ".kat" dropped), or, when it
// is blank, the PostScript stem, "_" and the beam number; then ".kat"; at most 32 characters.
std::string kat_file_name(std::string_view file, std::string_view psout, int ib);

// Component key: the surface number and, for the second, third ... component of the same
// surface, the re-use letter "A", "B", ...; at most 8 characters.
std::string component_key(int sf, int reuse);
std::string component_name(std::string_view key);            // "sf" + key
std::string node_name(std::string_view key, char letter);    // "n" + key + letter, at most 8 characters
std::string laser_node(int parent);                          // "n" + the segment number, at most 8 characters

// Parts of the comments: the label of a surface (its name from the second character,
// trimmed), its suffix ("{s}" for further and closing surfaces, else "{p}").
std::string surface_label(std::string_view name);
std::string surface_suffix(std::string_view name);
// " #" + label, then the suffix (after one blank when the text so far ends in "#").
std::string labelled(std::string_view label, std::string_view suffix);

// Comment of a space from surface s0 to surface s; `to_known` is false for a negative s.
std::string space_comment(std::string_view s0_name, std::string_view s_name, bool s_not_negative);
// Comment of a dump, mirror or beam-splitter line on surface s.
std::string component_comment(std::string_view s_name, bool s_not_negative);
// Comment of the laser line from the name of a beam: from its second character up to its
// last character that is neither blank nor ">".
std::string beam_comment(std::string_view beam_name);

// The lines; numbers already as texts.
std::string laser_line(std::string_view power, std::string_view node);
std::string gauss_line(std::string_view node, std::string_view w0t, std::string_view z1t, std::string_view w0s,
                       std::string_view z1s);
std::string space_line(int seg, std::string_view length, std::string_view index, std::string_view from,
                       std::string_view to);
std::string mirror_line(std::string_view name, std::string_view r, std::string_view t, std::string_view phase,
                        std::string_view node1, std::string_view node2);
std::string dump_line(std::string_view name, std::string_view node);
std::string splitter_line(std::string_view name, std::string_view r, std::string_view t, std::string_view angle,
                          std::string_view n1, std::string_view n2, std::string_view n3, std::string_view n4);
std::string radius_line(std::string_view name, std::string_view rcx, std::string_view rcy);
std::string lambda_line(std::string_view value);

// Cavity lines: "cav cavity<id> <component> <node>"; appending a component; restarting a
// line at a component (everything from the first blank after column 10 replaced); the
// first component and node of a line ("" when it has none). All cut at 80 characters.
std::string cavity_line(std::string_view id, std::string_view component, std::string_view node);
std::string cavity_append(std::string_view line, std::string_view component, std::string_view node);
std::string cavity_restart(std::string_view line, std::string_view component, std::string_view node);
std::string cavity_first_pair(std::string_view line);

// Extra-command records: a record that, upper-cased, is "EOD" from column 1 followed by
// nothing but blanks ends the commands of a unit.
bool is_eod(std::string_view record);

// The build number of a "kat -v" line: the text between its first "(" and its first ")",
// read as an integer from its first six characters; none when there is no such number.
std::optional<int> kat_build(std::string_view version_line);

// The wavelength of one kat.ini record: none for a comment record (first character other
// than blank, tab, line feed and carriage return is "#") or a record without "lambda";
// else the first number after "lambda", up to the first "#", when it reads as one.
std::optional<double> katini_lambda(std::string_view record);

// The words of `opts` split at blanks (and tabs), in order.
std::vector<std::string> option_words(std::string_view opts);

}  // namespace lucetra::detail
