/*
 * Builds the phrases that name a source and a line in messages: a description starts with a blank
 * so that it can directly follow the line number, and the trimming functions take off the fixed
 * padding where the text continues a sentence.
 */
#include "lucetra/reader/detail/location.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace lucetra::detail {

std::string int_text(long long n) {
  char buf[24];
  // The longest value, a sign and 19 digits, takes 20 characters, so the conversion always fits.
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, res.ptr);
}

std::string file_description(std::string_view name) {
  name = rtrim(name);
  // Just one "./" goes: "./a.lqd  " gives " of input file 'a.lqd'".
  if (name.starts_with("./")) name.remove_prefix(2);
  std::string d = " of input file '";
  d += name;
  d += '\'';
  return d;
}

std::string array_description(std::string_view name) {
  if (rtrim(name).empty()) return " of input character array.";
  std::string d = " of input character array ";
  d += name;
  return d;
}

std::string location_text(SourceKind kind, long long n, std::string_view description) {
  std::string s;
  location_text(kind, n, description, s);
  return s;
}

void location_text(SourceKind kind, long long n, std::string_view description, std::string& s) {
  // Built in a buffer and copied once: it is made for every line.
  char buf[location_length + 1];
  std::memset(buf, ' ', sizeof buf);
  const std::string_view head = kind == SourceKind::file ? " on line " : " at index ";
  std::memcpy(buf, head.data(), head.size());
  // Head (at most 10 characters) and number (at most 20) end by position 30, within the limit of
  // 32.
  char* at = std::to_chars(buf + head.size(), buf + 32, n).ptr;
  const std::size_t room = static_cast<std::size_t>(buf + location_length - at);
  const std::size_t d = std::min(description.size(), room);
  std::memcpy(at, description.data(), d);
  at += d;
  // A description that fills the room leaves no place for the point.
  if (!description.ends_with('.') && at < buf + location_length) *at = '.';
  s.assign(buf, location_length);
}

// The result views the caller's text, which must outlive it.
std::string_view trimmed_location(std::string_view location) {
  while (!location.empty() && location.back() == ' ') location.remove_suffix(1);
  return location;
}

std::string_view short_location(std::string_view location) {
  location = trimmed_location(location);
  if (location.ends_with('.')) location.remove_suffix(1);
  return location;
}

}  // namespace lucetra::detail
