// Checks of caller values shared by the drawing routines: finite numbers, PostScript names,
// and the minimal escaping of texts that go into PostScript strings.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvplot::detail {

// Collects the first given value that is not a finite number: NaN or an infinity in the
// PostScript would stop every interpreter, so the whole document would be lost.
//   if (detail::FiniteCheck{}("x1", a.x1)("y1", a.y1).refused()) return;
class FiniteCheck {
 public:
  FiniteCheck& operator()(const char* name, double v) {
    if (!bad_ && !std::isfinite(v)) bad_ = name;
    return *this;
  }
  FiniteCheck& operator()(const char* name, const std::optional<double>& v) {
    return v ? (*this)(name, *v) : *this;
  }
  // The first `count` values of data (fewer when it holds fewer).
  FiniteCheck& operator()(const char* name, std::span<const double> data, std::size_t count) {
    for (std::size_t i = 0; i < data.size() && i < count && !bad_; ++i) (*this)(name, data[i]);
    return *this;
  }
  FiniteCheck& operator()(const char* name, std::span<const std::array<double, 2>> points, std::size_t count) {
    for (std::size_t i = 0; i < points.size() && i < count && !bad_; ++i)
      (*this)(name, points[i][0])(name, points[i][1]);
    return *this;
  }
  // Sends "Parameter <name> is not a finite number!  <consequence>" as an error of the calling
  // routine and returns true when a value was not finite.
  bool refused(std::string_view consequence = "Nothing drawn.") const;

 private:
  const char* bad_ = nullptr;
};

// Collects the first given value that cannot be written on the page: its page value (the
// value times its factor to paper units) is not finite or lies beyond largest_page_value.
//   if (detail::PageCheck{}("size", a.size, gsf).refused()) return;
class PageCheck {
 public:
  PageCheck& operator()(const char* name, double v, double factor);
  PageCheck& operator()(const char* name, const std::optional<double>& v, double factor) {
    return v ? (*this)(name, *v, factor) : *this;
  }
  // Sends "Parameter <name> is too large to be written on the page!  <consequence>" as an
  // error of the calling routine and returns true when a value was refused.
  bool refused(std::string_view consequence = "Nothing drawn.") const;

 private:
  const char* bad_ = nullptr;
};

// Collects the first given scale factor or size that cannot be drawn: not finite, of a
// magnitude below smallest_scale (zero included), or whose page value (times its factor to
// paper units) lies beyond largest_page_value.
//   if (detail::ScaleCheck{}("sx", a.sx, 1.0)("size", a.size, gsf).refused()) return;
class ScaleCheck {
 public:
  ScaleCheck& operator()(const char* name, double v, double factor);
  ScaleCheck& operator()(const char* name, const std::optional<double>& v, double factor) {
    return v ? (*this)(name, *v, factor) : *this;
  }
  // Sends "Parameter <name> is not a finite number!", "... is too small to be drawn!" or
  // "... is too large to be written on the page!", each followed by the consequence, as an
  // error of the calling routine and returns true when a value was refused.
  bool refused(std::string_view consequence = "Nothing drawn.") const;

 private:
  enum class Reason { none, not_finite, too_small, too_large };
  const char* bad_ = nullptr;
  Reason reason_ = Reason::none;
};

// The text with the package's minimal escaping for a PostScript string: an escape stays with
// what it escapes, a parenthesised stretch that balances (at most max_balanced characters)
// stays whole, a parenthesis without partner gets a backslash and a lone trailing backslash
// is doubled. unit(piece) receives the pieces in order; no piece may be split.
template <class Unit>
void string_units(std::string_view v, std::size_t max_balanced, Unit&& unit) {
  auto is_octal = [](char c) { return c >= '0' && c <= '7'; };
  // Position of the parenthesis that closes the one at b, as PostScript reads a string.
  auto balanced_end = [&v](std::size_t b) {
    int depth = 0;
    for (std::size_t i = b; i < v.size(); ++i) {
      if (v[i] == '\\') {
        if (i + 1 >= v.size()) return std::string_view::npos;  // would escape the string's end
        ++i;
      } else if (v[i] == '(') {
        ++depth;
      } else if (v[i] == ')' && --depth == 0) {
        return i;
      }
    }
    return std::string_view::npos;
  };
  std::size_t i = 0;
  while (i < v.size()) {
    const char c = v[i];
    if (c == '\\') {
      if (i + 1 >= v.size()) {
        unit(std::string_view("\\\\"));
        ++i;
      } else {
        std::size_t e = i + 2;
        if (is_octal(v[i + 1]))
          while (e < v.size() && e < i + 4 && is_octal(v[e])) ++e;
        unit(v.substr(i, e - i));
        i = e;
      }
    } else if (c == '(') {
      const std::size_t e = balanced_end(i);
      if (e == std::string_view::npos || e - i + 1 > max_balanced) {
        unit(std::string_view("\\("));
        ++i;
      } else {
        unit(v.substr(i, e - i + 1));
        i = e + 1;
      }
    } else if (c == ')') {
      unit(std::string_view("\\)"));
      ++i;
    } else {
      unit(v.substr(i, 1));
      ++i;
    }
  }
}

// The whole text with the minimal escaping, for a string that is written in one piece.
std::string escaped_string(std::string_view v);

// True when s is not empty and every character is regular in a PostScript name (no blank,
// control character or delimiter), so that "/" + s stays one name.
bool regular_name(std::string_view s);

// Number text of a size that must stay positive (a font size): a positive value that the
// default format would write as zero is written with significant digits.
std::string size_num(double x);

}  // namespace qvplot::detail
