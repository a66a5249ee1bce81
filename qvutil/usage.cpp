// Reports for the developer of a program: the usage statistics that the call trace collects
// (sf_usage) and the memory use of the process from the process-status tools (mem_usage).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qvutil/detail/state.hpp"
#include "qvutil/detail/usage.hpp"
#include "qvutil/qvutil.hpp"

extern char** environ;

namespace qvutil {
namespace {

constexpr int max_words = 5;           // words of the list that filter the table
constexpr std::size_t word_length = 16;
constexpr std::size_t name_length = 32;
// The tools print a few kilobytes; more is read and dropped, so that the tool never blocks.
constexpr std::size_t max_tool_output = std::size_t{1} << 20;

// Words of the list, separated by blanks and commas: the first max_words, each cut and in upper case.
std::vector<std::string> filter_words(std::string_view list) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (words.size() < static_cast<std::size_t>(max_words)) {
    const std::size_t begin = list.find_first_not_of(" ,", pos);
    if (begin == std::string_view::npos) break;
    const std::size_t end = std::min(list.find_first_of(" ,", begin), list.size());
    words.push_back(c2u(list.substr(begin, std::min(end - begin, word_length))));
    pos = end;
  }
  return words;
}

bool shown(std::string_view name, const std::vector<std::string>& words) {
  const std::string n = c2u(trim_right(name));
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return n.find(w) != std::string::npos; });
}

std::optional<std::string> spawn_tool(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  const int rc = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t got = ::read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (out.size() < max_tool_output) out.append(buf, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return out;
}

detail::ToolRunner& tool_runner() {
  static detail::ToolRunner fn = spawn_tool;
  return fn;
}

// The label on the terminal, then the chosen field of the tool's output on the same line.
void report(std::string_view label, const std::vector<std::string>& argv, int field) {
  write_record(stdout_, label, false);
  flush_units();
  const auto out = tool_runner()(argv);
  if (!out) {
    write_record(stdout_, "");
    msg(1, "Program " + argv[0] + " not found or cannot be run!  No memory figure.");
    return;
  }
  write_record(stdout_, detail::status_field(*out, field));
}

}  // namespace

namespace detail {

void set_tool_runner(ToolRunner runner) { tool_runner() = runner ? runner : spawn_tool; }

std::string status_field(std::string_view output, int k) {
  std::string squeezed;
  squeezed.reserve(output.size());
  for (char c : output) {
    if (c == '\n') c = ' ';
    if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
    squeezed += c;
  }
  std::size_t begin = 0;
  for (int i = 1; i < k; ++i) {
    const std::size_t blank = squeezed.find(' ', begin);
    if (blank == std::string::npos) return {};
    begin = blank + 1;
  }
  if (k < 1 || begin > squeezed.size()) return {};
  return squeezed.substr(begin, squeezed.find(' ', begin) - begin);
}

}  // namespace detail

void sf_usage(std::optional<std::string_view> list) {
  auto& st = detail::state();
  if (!st.sftt_allocated) {
    msg(2, "No information about subroutine or function usage available!");
    return;
  }
  st.no_saft = 1;

  const ClockReading now = read_usage_clock();
  const double rate = static_cast<double>(std::max<std::int64_t>(now.rate, 1));
  const int nd = static_cast<int>(std::lround(std::log10(rate)));
  char form[16] = "F6.";                // six places before the point, nd after it; 4 characters at most
  const char* form_end = std::to_chars(form + 3, form + sizeof form, nd).ptr;
  const std::string fmt(form, static_cast<std::size_t>(std::min<std::ptrdiff_t>(form_end - form, 4)));
  const auto time_text = [&](double seconds) { return std::string(trim_right(r2c(seconds, fmt))); };

  const bool table = !list || list->find_first_not_of(' ') != std::string_view::npos;
  if (table) {
    msg(0, "\\\\ Subroutine or function name      calls" + std::string(static_cast<std::size_t>(nd + 5), ' ') + "time");
    const std::vector<std::string> words = list ? filter_words(*list) : std::vector<std::string>{};
    for (int i = 1; i <= st.nsft; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (list && !shown(st.sftn[k], words)) continue;
      std::string line = " ";
      line.append(pad_to(st.sftn[k], name_length)).append(trim_right(i2c(st.sfnc[k], "I6"))).append("  ");
      line.append(time_text(static_cast<double>(st.sftt[k]) / rate)).append(" sec");
      msg(0, line);
    }
  }

  std::int64_t total = now.count - st.sftt[0];
  if (total < 0) total += st.mtc + 1;  // the clock wrapped
  msg(0, " Total time:   " + time_text(static_cast<double>(total) / rate) + " sec");

  st.no_saft = 0;
  st.sftt.clear();
  st.sfnc.clear();
  st.sftn.clear();
  st.sftt_allocated = false;
  st.msft = 0;
  st.nsft = 0;
  st.colt = 0;
}

void mem_usage(std::string_view label) {
  TraceScope trace("MEM_USAGE");
  auto& st = detail::state();
  if (trim_right(st.pid).empty()) {
    const std::string id = std::to_string(::getpid());
    st.pid = std::string(id.size() < 8 ? 8 - id.size() : 0, ' ') + id;
  }
  // Only the process id enters the tools' arguments; the label is printed here.
  const std::string id(st.pid.substr(st.pid.find_first_not_of(' ')));
  report(label, {"top", "-b", "-n", "1", "-p", id}, 68);
  report(label, {"ps", "v", id}, 19);
}

}  // namespace qvutil
