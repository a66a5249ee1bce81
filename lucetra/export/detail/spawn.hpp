// Starting an outside program: one process from an argument vector, found on PATH, never
// through a shell, waited for. Shared by the exporters.
#pragma once

#include <string>
#include <vector>

namespace lucetra::detail {

struct SpawnResult {
  bool started = false;                // the program could be started
  int status = -1;                     // its exit status; 128 + the signal that ended it
  std::string first_line;              // first line of its standard output, when captured
};

// Runs argv[0] with the arguments argv[1 ..]; standard input and standard error are the
// caller's. With `capture_first_line` its standard output goes into a pipe and its first
// line (without the line end) is kept; otherwise it is the caller's.
SpawnResult spawn_wait(const std::vector<std::string>& argv, bool capture_first_line = false);

}  // namespace lucetra::detail
