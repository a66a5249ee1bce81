// Checks of caller values shared by the drawing routines.
#include "qvplot/detail/checks.hpp"

#include <cmath>
#include <string>

#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/document.hpp"

namespace qvplot::detail {

// Sends its message again on every call that finds a bad value, so a check is asked once, at its
// end; true tells the caller to stop.
bool FiniteCheck::refused(std::string_view consequence) const {
  if (!bad_) return false;
  ps_msg(2, std::string("Parameter ") + bad_ + " is not a finite number!  " + std::string(consequence));
  return true;
}

PageCheck& PageCheck::operator()(const char* name, double v, double factor) {
  const double page = v * factor;
  // The negated comparison also catches a NaN and a product that overflows to infinity; the first
  // bad name is kept.
  if (!bad_ && !(std::fabs(page) <= largest_page_value)) bad_ = name;
  return *this;
}

bool PageCheck::refused(std::string_view consequence) const {
  if (!bad_) return false;
  ps_msg(2, std::string("Parameter ") + bad_ + " is too large to be written on the page!  " + std::string(consequence));
  return true;
}

ScaleCheck& ScaleCheck::operator()(const char* name, double v, double factor) {
  // Later values are skipped after a failure, so bad_ and reason_ describe the same parameter.
  if (bad_) return *this;
  // The lower limit applies to v itself, the upper one to v times factor. Zero counts as too
  // small, so callers for whom 0 means "off" must leave it out.
  if (!std::isfinite(v)) reason_ = Reason::not_finite;
  else if (!(std::fabs(v) >= smallest_scale)) reason_ = Reason::too_small;
  else if (!(std::fabs(v * factor) <= largest_page_value)) reason_ = Reason::too_large;
  else return *this;
  bad_ = name;
  return *this;
}

bool ScaleCheck::refused(std::string_view consequence) const {
  if (!bad_) return false;
  const char* what = reason_ == Reason::not_finite ? " is not a finite number!  "
                     : reason_ == Reason::too_small ? " is too small to be drawn!  "
                                                     : " is too large to be written on the page!  ";
  ps_msg(2, std::string("Parameter ") + bad_ + what + std::string(consequence));
  return true;
}

std::string escaped_string(std::string_view v) {
  std::string r;
  string_units(v, std::string_view::npos, [&r](std::string_view piece) { r += piece; });
  return r;
}

bool regular_name(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Unsigned, so that bytes from 128 up pass instead of comparing as negative; control
    // characters and the blank fail.
    if (u <= ' ' || u == 127) return false;
    switch (c) {
      case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return false;
      default:
        break;
    }
  }
  return true;
}

std::string size_num(double x) {
  std::string t = num(x);
  // A positive size whose text has only zeros, such as "0.000", is formatted again with "S*6";
  // zero and negative sizes keep the first text.
  if (x > 0 && t.find_first_of("123456789") == std::string::npos) t = num(x, "S*6");
  return t;
}

}  // namespace qvplot::detail
