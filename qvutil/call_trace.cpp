// The call trace and the usage collection.
#include <algorithm>
#include <chrono>
#include <new>
#include <type_traits>

#include "qvutil/detail/state.hpp"
#include "qvutil/qvutil.hpp"

namespace qvutil {
namespace detail {

// Keeps a stack of the names of running routines and, while collection is on, adds up calls and
// clock time per name. saft pushes when given a name and pops otherwise; a pop charges the time
// since the matching push to the row of that name, and usage_table copies the rows out. Apart from
// the clock function, the data lives in one State object, built at the first call of state(), so
// static initializers in other files can use it in any order.
State& state() {
  static State* s = new State();  // never destroyed: no destructor runs after a fatal exit
  return *s;
}

}  // namespace detail

namespace {

// Names are cut or blank-padded to this length, so that equal names compare equal in the usage
// table.
constexpr std::size_t name_length = 32;

// The process clock in milliseconds, wrapping like a default-integer counter.
ClockReading system_clock() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  return {ms % 2147483648LL, 1000, 2147483647LL};
}

UsageClock& clock_fn() {
  static UsageClock fn = system_clock;
  return fn;
}

// Grows a table to hold index n; the new entries get `fill`. A failure is fatal.
template <class T>
void grow_to(std::vector<T>& v, int n, const T& fill) {
  // Index 0 counts too, so holding index n takes n + 1 entries.
  if (static_cast<int>(v.size()) >= n + 1) return;
  try {
    v.resize(static_cast<std::size_t>(n) + 1, fill);
    rc = 0;
  } catch (const std::bad_alloc&) {
    rc = 5014;
    msg(3, std::is_same_v<T, std::string> ? "(Re)Allocation of character array failed!"
                                          : "(Re)Allocation of integer vector failed!");
  }
}

}  // namespace

const int& mnsf = detail::state().mnsf;

void set_usage_clock(UsageClock clock) { clock_fn() = clock ? clock : system_clock; }
ClockReading read_usage_clock() { return clock_fn()(); }

void saft(std::optional<std::string_view> name, std::optional<int> collect, std::optional<int> reset) {
  auto& st = detail::state();
  // A nonzero no_saft turns the whole call off, the reset included.
  if (st.no_saft != 0) return;

  if (collect && *collect > 0 && !st.sftt_allocated) {
    ClockReading c = read_usage_clock();
    st.sftt.assign(1, c.count);
    st.sftn.assign(1, std::string(name_length, ' '));
    st.sfnc.assign(1, 0);
    st.mtc = c.max;
    st.sftt_allocated = true;
  }

  if (name) {
    // Set before the push, so the entry being pushed is already timed; a pop sets it last, so the
    // call being closed is still counted.
    if (collect) st.colt = *collect > 0 ? 1 : 0;
    if (st.safc + 1 > st.mnsf) {  // grown before the push, so a failure reports a sound trace
      grow_to(st.safs, st.mnsf + 4, "?" + std::string(name_length - 1, ' '));
      grow_to(st.sfts, st.mnsf + 4, std::int64_t{0});
      st.mnsf += 4;
    }
    ++st.safc;
    // Assigned into the slot's own storage: a push allocates nothing.
    std::string& slot = st.safs[static_cast<std::size_t>(st.safc)];
    slot.assign(name->substr(0, std::min(name->size(), name_length)));
    slot.resize(name_length, ' ');
    if (st.colt == 1) st.sfts[static_cast<std::size_t>(st.safc)] = read_usage_clock().count;
  } else {
    if (st.safc > 0) {
      if (st.colt == 1) {
        const std::string& top = st.safs[static_cast<std::size_t>(st.safc)];
        // A search without a hit ends at nsft + 1, the row a new name takes.
        int i = 1;
        while (i <= st.nsft && st.sftn[static_cast<std::size_t>(i)] != top) ++i;
        if (i > st.nsft) {
          st.nsft = i;
          if (i > st.msft) {
            // The ninth name raises msft from 8 to 16, and each table then holds 17 entries.
            st.msft += 8;
            grow_to(st.sftt, st.msft, std::int64_t{0});
            grow_to(st.sftn, st.msft, std::string(name_length, ' '));
            grow_to(st.sfnc, st.msft, 0);
          }
        }
        auto k = static_cast<std::size_t>(i);
        st.sftn[k] = top;
        st.sfnc[k] += 1;
        ClockReading now = read_usage_clock();
        std::int64_t spent = now.count - st.sfts[static_cast<std::size_t>(st.safc)];
        // A start of 2147483600 and an end of 47 differ by -2147483553; adding 2147483648 gives
        // 95.
        if (spent < 0) spent += st.mtc + 1;  // the clock wrapped
        // The time includes that of the routines called in between.
        st.sftt[k] += spent;
      }
      --st.safc;
    }
    if (collect) st.colt = *collect > 0 ? 1 : 0;
  }

  // Runs after the push or pop and empties the whole trace, but leaves the usage rows alone.
  if (reset && *reset > 0) {
    st.safs.clear();
    st.sfts.clear();
    st.safc = 0;
    st.mnsf = 0;
  }
}

int trace_depth() { return detail::state().safc; }

std::string trace_name(int level) {
  const auto& st = detail::state();
  if (level < 1 || level > st.safc) return std::string(name_length, ' ');
  return st.safs[static_cast<std::size_t>(level)];
}

bool collecting() { return detail::state().colt == 1; }

// Rows stand in the order in which the names were first popped while collecting; a call still open
// is not in them yet.
std::vector<UsageEntry> usage_table() {
  const auto& st = detail::state();
  std::vector<UsageEntry> out;
  for (int i = 1; i <= st.nsft; ++i) {
    auto k = static_cast<std::size_t>(i);
    out.push_back({st.sftn[k], st.sfnc[k], st.sftt[k]});
  }
  return out;
}

}  // namespace qvutil
