// The one door of the tests into the plot package's internal state: tests that must set or
// read a member the public routines do not reach go through these helpers.
#pragma once

#include "qvplot/detail/state.hpp"

namespace test_support {

inline qvplot::detail::State& plot_state() { return qvplot::detail::state(); }

// Switches the package's messages off as the second pass of aligned text does, and back on
// when the scope ends.
class MessagesSuppressed {
 public:
  MessagesSuppressed() : saved_(plot_state().nomsg) { plot_state().nomsg = 1; }
  ~MessagesSuppressed() { plot_state().nomsg = saved_; }
  MessagesSuppressed(const MessagesSuppressed&) = delete;
  MessagesSuppressed& operator=(const MessagesSuppressed&) = delete;

 private:
  int saved_;
};

}  // namespace test_support
