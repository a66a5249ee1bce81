#include "lucetra/export/detail/spawn.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "qvutil/qvutil.hpp"

extern char** environ;

namespace lucetra::detail {

namespace {

// The first line is all that is kept of the program's output; the rest is read and dropped
// so that the program never blocks on a full pipe.
constexpr std::size_t max_first_line = 4096;  // a version line is far shorter

int wait_status(pid_t pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

void read_first_line(int fd, std::string& line) {
  char buf[1024];
  bool done = false;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && !done; ++i) {
      if (buf[i] == '\n') {
        done = true;
      } else if (line.size() < max_first_line) {
        line += buf[i];
      }
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

SpawnResult spawn_wait(const std::vector<std::string>& argv, bool capture_first_line) {
  SpawnResult r;
  if (argv.empty()) return r;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // What this process has buffered goes out before the program writes.
  qvutil::flush_units();
  std::fflush(nullptr);

  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture_first_line) {
    if (::pipe(fds) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return r;
    }
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
  }
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture_first_line) ::close(fds[1]);
  if (rc != 0) {
    if (capture_first_line) ::close(fds[0]);
    return r;
  }
  r.started = true;
  if (capture_first_line) {
    read_first_line(fds[0], r.first_line);
    ::close(fds[0]);
  }
  r.status = wait_status(pid);
  return r;
}

}  // namespace lucetra::detail
