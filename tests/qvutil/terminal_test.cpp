// Messages in a log and on a terminal: standard output reaches the log before each warning,
// error or fatal message, and the bell and bold codes reach terminals only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

namespace {

// The messages every case writes: notes with and without codes, a warning, an error.
void write_messages() {
  qvutil::msg(0, "first note");
  qvutil::msg(1, "a warning");
  qvutil::msg(0, std::string(qvutil::bold) + "emphasised note" + std::string(qvutil::plain) + std::string(qvutil::bell));
  qvutil::msg(2, "an error");
  qvutil::msg(0, "last note");
}

// Standard output and standard error into one file, as `program > log 2>&1` does: the log
// keeps the order of the calls and holds no code.
TEST(TerminalCodes, ALogKeepsTheOrderOfEventsAndHoldsNoCode) {
  const std::string log = test_support::fresh_dir("terminal_log") + "/log.txt";
  EXPECT_EXIT(
      {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) std::_Exit(2);
        write_messages();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(test_support::read_file(log),
            "first note\n"
            " *** WARNING *** \n     a warning\n"
            "emphasised note\n"
            " *** ERROR *** \n     an error\n"
            "last note\n");
}

// On a pseudo-terminal the headers begin with the bell and bold and end plain, and a note
// keeps the codes it holds.
TEST(TerminalCodes, ATerminalGetsTheBellAndBold) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(master);
    if (::dup2(slave, 1) < 0 || ::dup2(slave, 2) < 0) std::_Exit(2);
    write_messages();
    std::exit(0);
  }
  ::close(slave);
  std::string screen;
  char buf[4096];
  // Read until the child's end closes the terminal (EIO or end of file).
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The terminal turns each line end into a carriage return and a line feed.
  EXPECT_EQ(screen,
            "first note\r\n"
            "\a\x1b[1m *** WARNING *** \x1b[m\r\n     a warning\r\n"
            "\x1b[1memphasised note\x1b[m\a\r\n"
            "\a\x1b[1m *** ERROR *** \x1b[m\r\n     an error\r\n"
            "last note\r\n");
}

}  // namespace
