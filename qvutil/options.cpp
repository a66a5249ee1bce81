// Defaults of optional parameters and the services that touch the process:
// environment, command line, free file units, quoted-text search, date string.
#include <ctime>
#include <fstream>
#include <iterator>

#include "qvutil/detail/state.hpp"
#include "qvutil/qvutil.hpp"

namespace qvutil {

// Resolves optional arguments to a value, a caller's default or a built-in fallback, and wraps
// what a program needs from its process. The environment and argument lookups share one step that
// returns blank-padded text of a fixed length. The argument list, the next file unit to try and
// the date text are kept in the package state, so results depend on earlier calls;
// set_command_line should therefore run before the first arg.
int optint(std::optional<int> x, std::optional<int> d) { return x ? *x : d.value_or(1); }
double optreal(std::optional<double> x, std::optional<double> d) { return x ? *x : d.value_or(0.0); }
bool optlog(std::optional<bool> x, std::optional<bool> d) { return x ? *x : d.value_or(false); }
bool optsw(std::optional<int> x, std::optional<bool> d) { return x ? *x != 0 : d.value_or(false); }

// Positions count from 1 and 0 means none; sset goes before sub, and sub before vset. With vset
// the result is the first character outside it: "12a" against "0123456789" gives 3.
int optchar(std::optional<std::string_view> s, std::optional<std::string_view> sset,
            std::optional<std::string_view> sub, std::optional<std::string_view> vset, std::optional<int> d) {
  // Under vset 0 means every character is valid, so an absent text gives 1 instead.
  if (!s) return d ? *d : (vset ? 1 : 0);
  std::size_t pos;
  if (sset) {
    pos = s->find_first_of(*sset);
  } else if (sub) {
    pos = s->find(*sub);
  } else if (vset) {
    pos = s->find_first_not_of(*vset);
  } else {
    return static_cast<int>(trim_right(*s).size());
  }
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

namespace {

// The value cut or padded to n; blank values take the default.
std::string value_or_default(std::string_view value, std::optional<std::string_view> default_, std::size_t n) {
  // The cut comes before the blank test, so text beyond n cannot keep the default out.
  std::string out = pad_to(value, n);
  if (trim_right(out).empty() && default_) out = pad_to(*default_, n);
  return out;
}

const std::vector<std::string>& command_line() {
  auto& st = detail::state();
  if (!st.argv_set) {
    // Set before the read, so a failed read leaves an empty list and is not tried again.
    st.argv_set = true;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
      // A NUL ends each argument, so empty ones keep their place: a, NUL, NUL, b, NUL gives "a",
      // "" and "b".
      auto nul = all.find('\0', start);
      if (nul == std::string::npos) nul = all.size();
      st.argv.push_back(all.substr(start, nul - start));
      start = nul + 1;
    }
  }
  return st.argv;
}

}  // namespace

std::string env(std::string_view name, std::optional<std::string_view> default_) {
  std::string key(trim_right(name));
  const char* value = std::getenv(key.c_str());
  // An unset variable and a blank one both take the default.
  return value_or_default(value ? value : "", default_, 160);
}

void set_command_line(int argc, const char* const* argv) {
  auto& st = detail::state();
  st.argv.assign(argv, argv + argc);
  st.argv_set = true;
}

std::string arg(int n, std::optional<std::string_view> default_) {
  const auto& args = command_line();
  std::string_view value;
  // An index out of range leaves the value empty, which selects the default.
  if (n >= 0 && static_cast<std::size_t>(n) < args.size()) value = args[static_cast<std::size_t>(n)];
  return value_or_default(value, default_, 128);
}

int gun(std::optional<int> start, std::optional<int> end) {
  TraceScope trace("GUN");
  auto& st = detail::state();
  if (start) {
    if (*start < st.gun_start && !st.gun_first) msg(1, "New start value is <= then already assigned unit number(s)!");
    st.gun_start = *start;
  }
  int last = end.value_or(99);
  for (int u = st.gun_start; u <= last; ++u) {
    if (unit_exists(u) && !unit_open(u)) {
      // The unit is not opened here, so moving on keeps a second call from returning the same
      // number. If 10 is open, gun(10) returns 11 and the next gun() starts at 12.
      st.gun_start = u + 1;
      st.gun_first = false;
      return u;
    }
  }
  msg(3, "No unused unit found in range from " + std::string(trim_right(i2c(st.gun_start, "I"))) + " to " +
             std::string(trim_right(i2c(last, "I"))) + "!");
  // Reached only when an earlier fatal message is already ending the process.
  return -1;
}

// Finds sub outside quoted stretches, counting from 1. In 'a,b',c the comma at 3 is passed over
// and 6 is returned; an unclosed quote before the match gives the negative code of its mark.
int findel(std::string_view s, std::string_view sub) {
  std::size_t c = 0;  // the part of s already passed
  for (;;) {
    auto found = c <= s.size() ? s.find(sub, c) : std::string_view::npos;
    std::size_t p = found == std::string_view::npos ? 0 : found + 1;
    auto quote = c < s.size() ? s.find_first_of("'\"", c) : std::string_view::npos;
    std::size_t q = quote == std::string_view::npos ? 0 : quote + 1;
    if (q == 0) return static_cast<int>(p);
    char mark = s[q - 1];
    // q counts from 1, so as an index it is already the character after the mark.
    auto close = s.find(mark, q);
    bool unclosed = close == std::string_view::npos;
    c = unclosed ? q : close + 1;
    if (unclosed && q < p) return -static_cast<int>(static_cast<unsigned char>(mark));
    // Also taken with p = 0, when sub does not occur in the rest.
    if (q > p) return static_cast<int>(p);
  }
}

std::string dtz(std::optional<bool> update) {
  auto& st = detail::state();
  if (st.dtz_cache.empty()) st.dtz_cache.assign(28, ' ');
  // Without update the text is made once and then reused; false on the first call returns 28
  // blanks.
  bool now = update ? *update : trim_right(st.dtz_cache).empty();
  if (now) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto two = [](int v) {
      char b[2] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
      return std::string(b, 2);
    };
    long off = local.tm_gmtoff / 60;
    char sign = off < 0 ? '-' : '+';
    // The sign is taken first so that the digits come from a positive number: -210 minutes gives
    // "-0330".
    if (off < 0) off = -off;
    std::string s = two(local.tm_mday) + ' ' + std::string(months + 3 * local.tm_mon, 3) + ' ' +
                    two((local.tm_year + 1900) / 100) + two((local.tm_year + 1900) % 100) + "  " +
                    two(local.tm_hour) + ':' + two(local.tm_min) + ':' + two(local.tm_sec) + "  " + sign +
                    two(static_cast<int>(off / 60)) + two(static_cast<int>(off % 60));
    st.dtz_cache = pad_to(s, 28);
  }
  return st.dtz_cache;
}

}  // namespace qvutil
