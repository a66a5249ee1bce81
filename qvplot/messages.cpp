// The package's message front end, its exit routine and its number texts.
#include <cstdlib>

#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/figure.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/writer.hpp"
#include "qvplot/document.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

void ps_msg(int kind, std::string_view text, std::optional<int> unit, std::optional<std::string_view> advance) {
  auto& s = detail::state();
  if (s.nomsg != 0) return;
  // The letters of the kinds shown, and "f": a fatal message is always shown.
  // A kind outside 0 to 3 is handed on, so that msg reports it as illegal.
  bool shown = true;
  if (kind >= 0 && kind <= 3) {
    std::string letters = qvutil::pad_to(s.prt_, 3) + "f";
    shown = letters.find("nwef"[kind]) != std::string::npos;
  }
  if (shown) {
    qvutil::msg(kind, text, unit, exitsr, std::nullopt, advance);
  } else if (unit) {
    // Written to the unit alone: the terminal copy of a negative unit is dropped.
    qvutil::msg(kind, text, std::abs(*unit), exitsr, std::nullopt, advance);
  }
}

// After a fatal message: what was drawn renders, so an open figure or save is closed too. The
// saved graphics states of the open figures are closed with the rest of what the document
// leaves open; the figures are then no longer counted, so that ps_exit ends none of them again.
void exitsr() {
  detail::close_open_structure(true);
  detail::forget_figures();
  ps_exit();
}

namespace detail {
void fatal(std::string_view text) { ps_msg(3, text); }
}  // namespace detail

std::string r2c(double x, std::optional<std::string_view> fmt) {
  auto& s = detail::state();
  std::string r = fmt ? qvutil::r2c(x, *fmt) : qvutil::r2c(x, qvutil::pad_to(s.r_fmt, 12));
  return qvutil::pad_to(r, detail::l_str);
}

std::string i2c(int n, std::optional<std::string_view> fmt) {
  std::string r = qvutil::i2c(n, fmt ? *fmt : std::string_view("I"));
  return qvutil::pad_to(r, detail::l_str);
}

int int_len(std::string_view s) { return static_cast<int>(s.size()); }

}  // namespace qvplot
