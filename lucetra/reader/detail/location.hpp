// Source descriptions and location texts: how the reader names a source and a
// data line in its messages. Pure text builders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lucetra::detail {

// Length of a location text: longer texts are cut, shorter ones blank-padded.
inline constexpr std::size_t location_length = 80;

// " of input file '<name>'": the name without trailing blanks and without a
// leading "./".
std::string file_description(std::string_view name);

// " of input character array." for an absent or blank name, else
// " of input character array " + name (includes pass the name quoted).
std::string array_description(std::string_view name);

// Where a reading takes its lines from: records of a file are lines, elements
// of an array are indexes.
enum class SourceKind { file, array };

// The location text of line n: " on line n" or " at index n", the source
// description and a final point (unless the description ends with one),
// blank-padded or cut to 80 characters. A restart and the origin reset pass an
// array with an empty description and n = 1: " at index 1.".
std::string location_text(SourceKind kind, long long n, std::string_view description);
// The same into out, reusing its storage.
void location_text(SourceKind kind, long long n, std::string_view description, std::string& out);

// The location text without trailing blanks (its final point kept).
std::string_view trimmed_location(std::string_view location);

// The short location: without trailing blanks and without its final point.
std::string_view short_location(std::string_view location);

// The decimal text of an integer, as the library's trimmed integer text.
std::string int_text(long long n);

// A character of the component-data language's blank set.
constexpr bool is_blank(char c) {
  // One bit test: the set is four characters at or below " ".
  constexpr std::uint64_t set = std::uint64_t{1} << ' ' | std::uint64_t{1} << '\t' | std::uint64_t{1} << '\n' |
                                std::uint64_t{1} << '\r';
  const unsigned u = static_cast<unsigned char>(c);
  return u <= ' ' && (set >> u & 1) != 0;
}

// The text without trailing blanks (blank, tab, line feed, carriage return).
inline std::string_view rtrim(std::string_view s) {
  // Record texts end in long runs of blanks: eight at a time first.
  static constexpr char eight_blanks[] = "        ";
  while (s.size() >= 8 && std::memcmp(s.data() + s.size() - 8, eight_blanks, 8) == 0) s.remove_suffix(8);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace lucetra::detail
