// Label-position texts: letters, offsets and size factor.
#include "lucetra/drawing/detail/label_position.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace lucetra::detail {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_item(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A real number as free-format input writes it: sign, digits with or without a point, and an
// exponent introduced by e, E, d, D or by its own sign. Only finite values are taken.
std::optional<double> read_real(std::string_view t) {
  std::size_t i = 0;
  std::string normal;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) normal += t[i++], ++digits;
  if (i < t.size() && t[i] == '.') {
    normal += t[i++];
    while (i < t.size() && is_digit(t[i])) normal += t[i++], ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size()) {
    const char e = lower(t[i]);
    if (e == 'e' || e == 'd') {
      ++i;
    } else if (t[i] != '+' && t[i] != '-') {
      return std::nullopt;
    }
    normal += 'e';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
    std::size_t exponent_digits = 0;
    while (i < t.size() && is_digit(t[i])) normal += t[i++], ++exponent_digits;
    if (exponent_digits == 0 || i != t.size()) return std::nullopt;
  }
  const char* b = normal.data() + (normal[0] == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(b, normal.data() + normal.size(), v);
  if (r.ec != std::errc() || r.ptr != normal.data() + normal.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The repeat count of "r*v": a positive integer.
std::optional<int> read_count(std::string_view t) {
  int r = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), r);
  if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || r < 1) return std::nullopt;
  return r;
}

}  // namespace

std::optional<LabelPlace> read_label_position(std::string_view text) {
  LabelPlace place;
  std::size_t p = 0;
  if (p < text.size()) {
    const char h = lower(text[p]);
    if (h == 'l' || h == 'c' || h == 'r') place.horizontal = h, ++p;
  }
  if (p < text.size()) {
    const char v = lower(text[p]);
    if (v == 'b' || v == 'c' || v == 't') place.vertical = v, ++p;
  }

  // The numbers: at most three values are wanted, and each item consumes text, so the walk
  // ends within the text's length.
  std::array<double*, 3> values{&place.dx, &place.dy, &place.f};
  std::size_t taken = 0;
  const std::string_view t = text.substr(p);
  std::size_t i = 0;
  while (taken < values.size()) {
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i >= t.size() || t[i] == '/') break;
    if (t[i] == ',') {  // a null value: the value stays as it is
      ++taken, ++i;
      continue;
    }
    const std::size_t b = i;
    while (i < t.size() && !ends_item(t[i])) ++i;
    const std::string_view item = t.substr(b, i - b);
    int count = 1;
    std::optional<double> value;
    if (const std::size_t star = item.find('*'); star != std::string_view::npos) {
      const auto r = read_count(item.substr(0, star));
      if (!r) return std::nullopt;
      count = *r;
      if (star + 1 < item.size()) {
        value = read_real(item.substr(star + 1));
        if (!value) return std::nullopt;
      }
    } else {
      value = read_real(item);
      if (!value) return std::nullopt;
    }
    for (int k = 0; k < count && taken < values.size(); ++k, ++taken)
      if (value) *values[taken] = *value;
    // The separator after an item: blanks, and at most one comma among them.
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i < t.size() && t[i] == ',') ++i;
  }
  return place;
}

}  // namespace lucetra::detail
