/*
 * Gives the tests a throwaway folder and two ways to run a program in it. The plain run hands over
 * to the shared test support, while the closed-pipe run forks by itself because it must arrange
 * the descriptors before the program starts.
 */
#include "tests/programs/program_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace program_test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string templ = (fs::temp_directory_path() / "tov6_run_XXXXXX").string();
  // mkdtemp replaces the X's inside templ itself, so path_ must be taken afterwards.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::vector<std::string> ScratchDir::entries() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

test_support::RunResult run_in(const std::string& dir, const std::string& program) {
  return test_support::run_program({program}, dir);
}

test_support::RunResult run_into_closed_pipe(const std::string& dir, const std::string& program) {
  test_support::RunResult r;
  int out[2], err[2];
  if (pipe(out) != 0) return r;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  // Closed before the fork so that the child inherits no read end either; its writes then raise
  // SIGPIPE.
  close(out[0]);  // no reader left
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(err[0]);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // A relative program path is looked up from dir, since chdir came first.
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // While the parent held this write end, the read loop below would never see end of file.
  close(err[1]);
  char buf[4096];
  // Drained before waitpid, as a child blocked on a full pipe would never exit.
  for (ssize_t n; pid > 0 && (n = read(err[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    // SIGPIPE, number 13, gives 141.
    if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
  }
  return r;
}

void copy_program(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace program_test
