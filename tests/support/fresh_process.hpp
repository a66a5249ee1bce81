// Running a piece of test work in a child process, so that it starts with the
// package state of a fresh process (death-test style fork), in a directory of
// its own with HOME and USERNAME set.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

// A check inside the child: on failure the child reports and ends with status 1,
// which the parent's EXPECT_EXIT turns into a test failure.
inline void require(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "check failed in child: %s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
}

struct ChildSetup {
  std::string dir;                     // working directory of the child
  std::string home;                    // HOME of the child (a folder without qvplot.def unless written)
  std::string user = "tester";         // USERNAME of the child
};

// Runs work() in a child that changes into setup.dir, ends with status 0, and
// whose standard error matches stderr_regex.
template <class F>
void in_fresh_process(const ChildSetup& setup, F&& work, const char* stderr_regex = "") {
  EXPECT_EXIT(
      {
        std::filesystem::create_directories(setup.home);
        ::setenv("HOME", setup.home.c_str(), 1);
        ::setenv("USERNAME", setup.user.c_str(), 1);
        if (::chdir(setup.dir.c_str()) != 0) std::_Exit(2);
        work();
        std::exit(0);
      },
      testing::ExitedWithCode(0), stderr_regex);
}

}  // namespace test_support
