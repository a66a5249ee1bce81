// The extra commands of a FINESSE export read from a command file: a record longer than a unit
// reads is never taken as two (its rest would become a command), the export is skipped with an
// error that names the line and the file, and no file is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/support.hpp"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> layout = {
    "b 0., 0., 0.3, p=1. # laser",
    "c t, 100., 0., rd=10. # M1",
    "c d, 200., 0., rd=10. # D",
};

// A comment whose last words would be a command if its rest were read as a line of its own.
std::string comment_of_length(std::size_t n) {
  const std::string_view tail = " maxtem 99";
  std::string line(n, '-');
  line.front() = '#';
  line.replace(n - tail.size(), tail.size(), tail);
  return line;
}

void start_run() {
  ::setenv("PATH", "/nonexistent", 1);  // no kat: the file is written, never run
  ::unsetenv("KATINI");
  lucetra::lq_init({.units = "mm", .psout = "t"});
  lucetra::lq_frame(-50.0, -50.0, 250.0, 50.0, {.scale = 0.5});
  test_support::messages_of([] {
    lucetra::input_c(layout);
    lucetra::lq_trace();
  });
}

void end_run() {
  lucetra::lq_surf({});
  lucetra::lq_exit();
  std::error_code ec;
  fs::remove("cmds.txt", ec);  // a megabyte that the records of the run need not keep
}

TEST(CommandFile, ARecordLongerThanAUnitReadsSkipsTheExport) {
  const std::size_t longest = qvutil::max_record_length;
  const std::string text = "noxaxis\n" + comment_of_length(longest + 1) + "\npd p1 n3\n";
  const std::string error =
      "Line 2 of command file \"cmds.txt\" is longer than 1048576 characters!  LQ_FINESSE skipped.";
  // By name, and on a unit that the caller opened.
  const auto by_name = test_support::run_layout_child("command_file_long", [&] {
    start_run();
    test_support::write_file("cmds.txt", text);
    const auto m = test_support::messages_of([] { lucetra::finesse_f("cmds.txt", {.file = "long"}); });
    EXPECT_NE(m.others.find(error), std::string::npos) << m.others;
    EXPECT_FALSE(fs::exists("long.kat"));

    ASSERT_TRUE(qvutil::open_unit(40, "cmds.txt", "r"));
    const auto u = test_support::messages_of([] { lucetra::finesse(40, {.file = "unit"}); });
    qvutil::close_unit(40);
    EXPECT_NE(u.others.find(error), std::string::npos) << u.others;
    EXPECT_FALSE(fs::exists("unit.kat"));
    end_run();
  });
  EXPECT_RENDERS(by_name.dir + "/t.ps");
}

TEST(CommandFile, ARecordOfALengthThatAUnitReadsIsOneCommand) {
  const auto child = test_support::run_layout_child("command_file_longest", [] {
    start_run();
    // One character short of the limit: read whole, then cut to a line of the file.
    test_support::write_file("cmds.txt", "noxaxis\n" + comment_of_length(qvutil::max_record_length - 1) + "\n");
    const auto m = test_support::messages_of([] { lucetra::finesse_f("cmds.txt", {.file = "ok"}); });
    EXPECT_EQ(m.others.find("longer than"), std::string::npos) << m.others;
    const std::string kat = test_support::read_file("ok.kat");
    EXPECT_NE(kat.find("\nnoxaxis\n#-----"), std::string::npos) << kat;
    EXPECT_EQ(kat.find("maxtem"), std::string::npos);
    end_run();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
