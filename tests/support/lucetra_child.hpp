// Layout-library work in a child process: the run's state is per process, so each case
// starts from a fresh one, in a directory of its own, with standard input from /dev/null
// and standard output collected in the file "stdout.txt" of that directory.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/fresh_process.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/support.hpp"

namespace test_support {

struct LayoutChild {
  std::string dir;                     // the child's working directory
  std::string file(const std::string& name) const { return read_file(dir + "/" + name); }
  std::string out() const { return file("stdout.txt"); }
};

// Runs work in a fresh process that must end with `status` and a standard error that
// matches stderr_regex; expectations that fail in the child fail the test.
inline LayoutChild run_layout_child(const std::string& name, const std::function<void()>& work, int status = 0,
                                    const char* stderr_regex = "") {
  LayoutChild child{fresh_dir(name)};
  const std::string home = child.dir + "/home";
  EXPECT_EXIT(
      {
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("USERNAME", "tester", 1);
        if (::chdir(child.dir.c_str()) != 0) std::_Exit(2);
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        std::fflush(stdout);
        const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) ::dup2(out, 1);
        work();
        std::fflush(stdout);
        end_child_on_failure();
        std::exit(0);
      },
      testing::ExitedWithCode(status), stderr_regex);
  return child;
}

}  // namespace test_support
