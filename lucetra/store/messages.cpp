// The library's message front end, its exit routine, its fatal-message paths and its
// integer texts.
#include <cstdlib>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {

void lq_msg(int kind, std::string_view text, std::optional<int> unit, std::optional<std::string_view> advance) {
  const auto& s = detail::store_state();
  bool shown = true;
  if (kind >= 0 && kind <= 2) shown = s.prt_.find("nwe"[kind]) != std::string::npos;
  if (shown) {
    qvutil::msg(kind, text, unit, exitsr, std::nullopt, advance);
  } else if (unit) {
    // A hidden message still reaches the unit the caller names, never the terminal.
    qvutil::msg(kind, text, std::abs(*unit), exitsr, std::nullopt, advance);
  }
}

void lq_fatal(std::string_view text) {
  lq_msg(3, text);
  qvutil::flush_units();
  std::exit(3);  // not reached: a fatal message ends the process
}

void exitsr() {
  // A fatal message raised while lq_exit ends the run ends the process without a second end.
  if (detail::store_state().exiting) return;
  detail::end_run(-1);
}

std::string i2c(int n, std::optional<std::string_view> fmt, std::optional<std::string_view> dfmt) {
  auto& s = detail::store_state();
  if (dfmt) s.i2c_fmt = fixed_text(*dfmt, 8);
  std::string t = qvutil::i2c(n, fmt ? *fmt : qvutil::trim_right(s.i2c_fmt));
  return fixed_text(t, 32);
}

namespace detail {

std::string num(int n) { return std::string(qvutil::trim_right(lucetra::i2c(n))); }

void fatal_without_exit_routine(std::string_view text) {
  qvutil::msg(3, text);
  qvutil::flush_units();
  std::exit(3);  // not reached: a fatal message ends the process
}

void require_run() {
  if (store_state().page == 0) fatal_without_exit_routine("Call of LQ_INIT missing!  Aborted.");
}

void register_run_end(void (*end)(std::optional<int> level)) { store_state().run_end = end; }

void end_run(int level) {
  if (const auto end = store_state().run_end) end(level);
}

}  // namespace detail
}  // namespace lucetra
