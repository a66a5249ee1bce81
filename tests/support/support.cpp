/*
 * Gives the tests their file access, child processes and PostScript tokenizer. Both render
 * functions go through run_program, which returns exit status and collected output instead of
 * throwing. Text helpers work on whole strings in memory, so a caller reads a file first and then
 * splits or tokenizes it.
 */
#include "tests/support/support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support {

// Strips blanks only; a trailing tab or newline stays and shields the blanks before it.
std::string rtrim(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return std::string(n == std::string_view::npos ? std::string_view{} : s.substr(0, n + 1));
}

// A file that cannot be opened reads as an empty string. Binary mode keeps string offsets equal to
// file offsets, which PsCapture::since relies on.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A final newline adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    lines.emplace_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

std::string fresh_dir(const std::string& name) {
  // An absolute name replaces the working directory here, so whatever it points to is deleted with
  // its contents.
  std::filesystem::path dir = std::filesystem::current_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

RunResult run_program(const std::vector<std::string>& argv, const std::string& dir) {
  RunResult r;
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return r;
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // Status 126 reports a failed chdir and 127 a failed exec. _exit keeps the child from flushing
    // stdio buffers copied from the parent.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Both pipes are polled together, since a child blocked on one full pipe would hang a parent
  // reading only the other.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_fds = 2;
  char buf[4096];
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP can arrive without POLLIN once the child has closed its end; the read then returns
      // 0 and retires the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and gives -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

RunResult render_ps(const std::string& path) {
  return run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", path});
}

RunResult render_png(const std::string& path, const std::string& png) {
  // At 72 dpi one pixel is one PostScript unit.
  return run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                      "-dFirstPage=1", "-dLastPage=1", "-sOutputFile=" + png, path});
}

std::vector<std::string> ps_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0, n = text.size();
  auto is_delim = [](char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '(' || c == ')' || c == '[' ||
           c == ']' || c == '{' || c == '}' || c == '<' || c == '>' || c == '/' || c == '%';
  };
  while (i < n) {
    char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
      ++i;
    } else if (c == '%') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '(') {
      std::size_t start = i;
      int depth = 0;
      for (; i < n; ++i) {
        // An escaped character is skipped unseen, so "(a\)b)" stays one token; unescaped
        // parentheses nest through depth.
        if (text[i] == '\\') {
          ++i;
          continue;
        }
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
      tokens.emplace_back(text.substr(start, i - start));
    } else if (c == '[' || c == ']' || c == '{' || c == '}') {
      tokens.emplace_back(1, c);
      ++i;
    } else if (c == '<' || c == '>') {
      std::size_t start = i;
      // "<<" and ">>" are single tokens, while "<48>" is kept whole as a hex string.
      if (i + 1 < n && text[i + 1] == c) {
        i += 2;
      } else if (c == '<') {
        while (i < n && text[i] != '>') ++i;
        ++i;
      } else {
        ++i;
      }
      tokens.emplace_back(text.substr(start, i - start));
    } else {
      // The first character is taken unchecked, so "/a/b" splits into "/a" and "/b", and a stray
      // ")" still moves the scan on.
      std::size_t start = i++;
      while (i < n && !is_delim(text[i])) ++i;
      tokens.emplace_back(text.substr(start, i - start));
    }
  }
  return tokens;
}

}  // namespace test_support
