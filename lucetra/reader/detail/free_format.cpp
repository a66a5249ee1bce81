#include "lucetra/reader/detail/free_format.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "lucetra/reader/detail/location.hpp"

namespace lucetra::detail {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The integer text of a whole token: an optional sign and at least one digit.
std::optional<std::int32_t> integer_text(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i >= t.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (!digit(t[i])) return std::nullopt;
    v = v * 10 + (t[i] - '0');
    if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// The real text of a whole token: [sign] digits [. digits] [letter [sign] digits],
// with at least one digit in front of the exponent.
std::optional<double> real_text(std::string_view t) {
  std::size_t i = 0;
  std::string s;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) s += t[i++];
  std::size_t mantissa = 0;
  while (i < t.size() && digit(t[i])) s += t[i++], ++mantissa;
  if (i < t.size() && t[i] == '.') {
    s += t[i++];
    while (i < t.size() && digit(t[i])) s += t[i++], ++mantissa;
  }
  if (mantissa == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    s += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) s += t[i++];
    std::size_t exponent = 0;
    while (i < t.size() && digit(t[i])) s += t[i++], ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  double v = 0.0;
  const auto r = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// One item of a list: its text between separators, with the repeat count.
struct Item {
  std::string_view text;  // the value part (empty: null)
  long long repeat = 1;
};

// The items of a list. Separators: a comma (with blanks around it) or blanks;
// a slash ends the list. Items beyond `most` are not split off.
std::vector<Item> items(std::string_view t, std::size_t most) {
  std::vector<Item> out;
  std::size_t i = 0;
  bool after_value = false;  // a value came since the last comma
  // Each pass takes one character or one item, so the text length bounds the loop.
  while (i < t.size() && out.size() < most) {
    const char c = t[i];
    if (is_blank(c)) {
      ++i;
      continue;
    }
    if (c == '/') break;
    if (c == ',') {
      if (!after_value) out.push_back({});  // two commas: a null value between them
      after_value = false;
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < t.size() && !is_blank(t[e]) && t[e] != ',' && t[e] != '/') ++e;
    std::string_view token = t.substr(i, e - i);
    Item item{token};
    const std::size_t star = token.find('*');
    if (star != std::string_view::npos) {
      const auto r = integer_text(token.substr(0, star));
      if (r && *r > 0 && token[0] != '+' && token[0] != '-') {
        item.repeat = *r;
        item.text = token.substr(star + 1);
      }
    }
    out.push_back(item);
    after_value = true;
    i = e;
  }
  return out;
}

template <class T, class Read>
std::optional<FreeValue<T>> first_value(std::string_view text, Read read) {
  const std::vector<Item> list = items(text, 1);
  if (list.empty() || list[0].text.empty()) return FreeValue<T>{};
  const auto v = read(list[0].text);
  if (!v) return std::nullopt;
  return FreeValue<T>{false, *v};
}

}  // namespace

std::optional<FreeValue<std::int32_t>> free_integer(std::string_view text) {
  return first_value<std::int32_t>(text, integer_text);
}

std::optional<FreeValue<double>> free_real(std::string_view text) { return first_value<double>(text, real_text); }

std::optional<std::vector<FreeValue<double>>> free_reals(std::string_view text, int count) {
  std::vector<FreeValue<double>> out;
  if (count <= 0) return out;
  const auto wanted = static_cast<std::size_t>(count);
  for (const Item& item : items(text, wanted)) {
    FreeValue<double> v;
    if (!item.text.empty()) {
      const auto r = real_text(item.text);
      if (!r) return std::nullopt;
      v = {false, *r};
    }
    // Repeats are capped by the values still wanted.
    for (long long k = 0; k < item.repeat && out.size() < wanted; ++k) out.push_back(v);
    if (out.size() >= wanted) break;
  }
  out.resize(wanted);  // missing at the end: null
  return out;
}

}  // namespace lucetra::detail
