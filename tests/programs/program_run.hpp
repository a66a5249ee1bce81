// Runs a built layout program in a fresh temporary folder, standard input from /dev/null.
#pragma once

#include <string>
#include <vector>

#include "tests/support/support.hpp"

namespace program_test {

// A temporary folder, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> entries() const;  // names in the folder, sorted

 private:
  std::string path_;
};

// Runs program (a path) with no arguments in dir; the status is -1 when it did not end normally.
test_support::RunResult run_in(const std::string& dir, const std::string& program);

// Runs program (a path) with no arguments in dir, its standard output a pipe whose reader has
// closed; the standard error is collected. The status is 128 + the signal's number when a
// signal ended the program, as a shell reports it.
test_support::RunResult run_into_closed_pipe(const std::string& dir, const std::string& program);

// Copies a file, keeping it executable.
void copy_program(const std::string& from, const std::string& to);

}  // namespace program_test
