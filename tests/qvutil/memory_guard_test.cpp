// The allocation guard: while a package's exit routine is registered, an allocation failure
// that no caller handles ends the process through the fatal path; one that a caller handles
// stays the caller's; the host's handlers are back when the last routine is dropped.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "qvutil/qvutil.hpp"

namespace {

void routine_a() { std::fprintf(stderr, "routine a ran\n"); }
void routine_b() {}

// What happens when an exception of the kind finds no handler: terminate with the exception
// current, as after a throw that nothing catches (without gtest's own catch around a death test).
template <class E>
[[noreturn]] void uncaught(const E& e) {
  try {
    throw e;
  } catch (...) {
    std::terminate();
  }
}

TEST(MemoryGuardDeathTest, AnUnhandledAllocationFailureIsFatalWhileARoutineIsRegistered) {
  const char* const fatal = "FATAL ERROR in GUARDED:.*\n     \\(Re\\)Allocation of memory failed!\nroutine a ran\n";
  EXPECT_EXIT(
      {
        qvutil::at_fatal_end(routine_a, 1);
        qvutil::TraceScope trace("GUARDED");
        uncaught(std::bad_alloc());
      },
      testing::ExitedWithCode(3), fatal);
  EXPECT_EXIT(
      {
        qvutil::at_fatal_end(routine_a, 1);
        qvutil::TraceScope trace("GUARDED");
        uncaught(std::length_error("too long"));
      },
      testing::ExitedWithCode(3), fatal);
  // Any other exception is the host's: its terminate handler runs.
  EXPECT_EXIT(
      {
        qvutil::at_fatal_end(routine_a, 1);
        std::set_terminate([] {
          std::fprintf(stderr, "host handler\n");
          std::_Exit(7);
        });
        qvutil::drop_fatal_end(routine_a);
        qvutil::at_fatal_end(routine_a, 1);
        uncaught(std::runtime_error("other"));
      },
      testing::ExitedWithCode(7), "host handler");
  // Without a registered routine the library leaves the failure alone.
  EXPECT_EXIT(
      {
        qvutil::at_fatal_end(routine_a, 1);
        qvutil::drop_fatal_end(routine_a);
        uncaught(std::bad_alloc());
      },
      testing::KilledBySignal(SIGABRT), "terminate called");
}

// A real failure under an address-space limit: the caller that catches it gets it, as without
// the guard.
TEST(MemoryGuardDeathTest, AFailureThatTheCallerHandlesStaysTheCallers) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no failing allocation under the address sanitizer";
#endif
  EXPECT_EXIT(
      {
        qvutil::at_fatal_end(routine_a, 1);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = std::size_t{1} << 30;
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        std::size_t caught = 0;
        std::vector<char*> kept;  // never freed: the child ends here
        kept.reserve(64);
        for (int i = 0; i < 64 && caught == 0; ++i) {
          try {
            kept.push_back(new char[std::size_t{64} << 20]);
          } catch (const std::bad_alloc&) {
            caught = 1;
          }
        }
        std::fprintf(stderr, "caught %zu\n", caught);
        std::_Exit(caught == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "caught 1");
}

TEST(MemoryGuard, TheHostsHandlersAreBackWhenTheLastRoutineIsDropped) {
  const std::new_handler host_new = [] { throw std::bad_alloc(); };
  const std::terminate_handler host_terminate = [] { std::abort(); };
  const std::new_handler saved_new = std::set_new_handler(host_new);
  const std::terminate_handler saved_terminate = std::set_terminate(host_terminate);

  qvutil::at_fatal_end(routine_a, 1);
  qvutil::at_fatal_end(routine_b, 2);
  EXPECT_NE(std::get_new_handler(), host_new);
  EXPECT_NE(std::get_terminate(), host_terminate);
  qvutil::drop_fatal_end(routine_a);
  EXPECT_NE(std::get_terminate(), host_terminate);  // routine b's run is still open
  qvutil::drop_fatal_end(routine_b);
  EXPECT_EQ(std::get_new_handler(), host_new);
  EXPECT_EQ(std::get_terminate(), host_terminate);

  // A handler that the host sets while the guard is on stays.
  qvutil::at_fatal_end(routine_a, 1);
  const std::new_handler later = [] { throw std::bad_alloc(); };
  std::set_new_handler(later);
  qvutil::drop_fatal_end(routine_a);
  EXPECT_EQ(std::get_new_handler(), later);

  std::set_new_handler(saved_new);
  std::set_terminate(saved_terminate);
}

}  // namespace
