// Usage statistics and the memory report: the table of routines, its filter and total with
// an injected clock; the label and the argument vectors of the process-status tools.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "qvutil/detail/usage.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::read_file;

// A clock that the test moves by hand: 1000 ticks per second.
std::int64_t ticks = 0;
std::int64_t clock_max = 2147483647;
qvutil::ClockReading test_clock() { return {ticks, 1000, clock_max}; }

// Notes and other messages of a stretch of calls, each kind to a file unit of its own.
struct Messages {
  std::string notes, others;
};
Messages messages_of(const std::function<void()>& work) {
  // Files of their own per test: the tests run in parallel in one folder.
  const std::string base = std::string("usage_") + testing::UnitTest::GetInstance()->current_test_info()->name();
  const int saved_norm = qvutil::u_norm, saved_werm = qvutil::u_werm;
  qvutil::open_unit(77, base + "_notes.txt", "w");
  qvutil::open_unit(78, base + "_others.txt", "w");
  qvutil::u_norm = 77;
  qvutil::u_werm = 78;
  work();
  qvutil::u_norm = saved_norm;
  qvutil::u_werm = saved_werm;
  qvutil::close_unit(77);
  qvutil::close_unit(78);
  return {read_file(base + "_notes.txt"), read_file(base + "_others.txt")};
}

class Usage : public testing::Test {
 protected:
  void SetUp() override { qvutil::set_usage_clock(test_clock); }
  void TearDown() override { qvutil::set_usage_clock(nullptr); }

  // One routine call that takes `spent` ticks.
  static void call(const char* name, std::int64_t spent) {
    qvutil::saft(name);
    ticks += spent;
    qvutil::saft();
  }
  // Collection from tick 1000 on: PS_LINE 12 calls in 0.25 s, ps_arc 1 call in 1.234 s,
  // LQ_TRACE 3 calls in 5 s, a name of 24 characters once, and MAIN around them all.
  static void collect() {
    ticks = 1000;
    qvutil::saft("MAIN", 1);
    for (int i = 0; i < 11; ++i) call("PS_LINE", 20);
    call("PS_LINE", 30);
    call("ps_arc", 1234);
    for (int i = 0; i < 3; ++i) call("LQ_TRACE", i == 0 ? 3000 : 1000);
    call("VERY_LONG_ROUTINE_NAME_X", 7);
    ticks += 9;
    qvutil::saft();
  }
  static std::string row(const char* name, const char* calls, const char* time) {
    std::string r = " ";
    return r.append(qvutil::pad_to(name, 32)).append(calls).append("  ").append(time).append(" sec\n");
  }
};

const std::string header = "\n Subroutine or function name      calls        time\n";
const std::string total = " Total time:        6.500 sec\n";

TEST_F(Usage, TableFilterAndTotal) {
  struct Case {
    const char* what;
    std::optional<std::string_view> list;
    std::string want;
  };
  const std::string line = row("PS_LINE", "    12", "     0.250");
  const std::string arc = row("ps_arc", "     1", "     1.234");
  const std::string trace = row("LQ_TRACE", "     3", "     5.000");
  const std::string long_name = row("VERY_LONG_ROUTINE_NAME_X", "     1", "     0.007");
  const std::string main = row("MAIN", "     1", "     6.500");
  const Case cases[] = {
      {"every routine, in the order of their first completed call", std::nullopt,
       header + line + arc + trace + long_name + main + total},
      {"words in any case", "ps_", header + line + arc + total},
      {"blank and comma separators, several words", " arc,,trace ", header + arc + trace + total},
      {"blank list: only the total", "   ", total},
      {"only the first five words count", "Q1,Q2 Q3 Q4 Q5 PS_LINE", header + total},
      {"the fifth word still counts", "Q1 Q2,Q3 Q4 MAIN", header + main + total},
      {"words are cut to 16 characters", "very_long_routine_name_y", header + long_name + total},
  };
  for (const auto& c : cases) {
    collect();
    const Messages m = messages_of([&] { qvutil::sf_usage(c.list); });
    EXPECT_EQ(m.notes, c.want) << c.what;
    EXPECT_EQ(m.others, "") << c.what;
    EXPECT_FALSE(qvutil::collecting()) << c.what;
    EXPECT_TRUE(qvutil::usage_table().empty()) << c.what;
  }
}

TEST_F(Usage, NoInformationBeforeCollectionAndAfterAReport) {
  const std::string error = " *** ERROR *** \n     No information about subroutine or function usage available!\n";
  Messages m = messages_of([] { qvutil::sf_usage(); });
  EXPECT_EQ(m.notes, "");
  EXPECT_EQ(m.others, error);

  collect();
  m = messages_of([] {
    qvutil::sf_usage();
    qvutil::sf_usage();
  });
  EXPECT_EQ(m.notes, header + row("PS_LINE", "    12", "     0.250") +
                         row("ps_arc", "     1", "     1.234") + row("LQ_TRACE", "     3", "     5.000") +
                         row("VERY_LONG_ROUTINE_NAME_X", "     1", "     0.007") +
                         row("MAIN", "     1", "     6.500") + total);
  EXPECT_EQ(m.others, error) << "the second report finds the tables freed";
}

TEST_F(Usage, ANewCollectionStartsAfresh) {
  collect();
  messages_of([] { qvutil::sf_usage(); });
  ticks = 50000;
  qvutil::saft("OTHER", 1);
  ticks += 500;
  qvutil::saft();
  const Messages m = messages_of([] { qvutil::sf_usage(); });
  EXPECT_EQ(m.notes, header + row("OTHER", "     1", "     0.500") + " Total time:        0.500 sec\n");
}

TEST_F(Usage, TotalAcrossAClockWrap) {
  clock_max = 99999;
  ticks = 99000;
  qvutil::saft("MAIN", 1);
  ticks = 99900;
  qvutil::saft();
  ticks = 0;                           // wrapped: 1000 ticks after the start
  const Messages m = messages_of([] { qvutil::sf_usage(" "); });
  clock_max = 2147483647;
  EXPECT_EQ(m.notes, " Total time:        1.000 sec\n");
}

TEST(StatusField, SqueezedOutputSplitAtBlanks) {
  struct Case {
    const char* output;
    int k;
    const char* want;
  };
  const Case cases[] = {
      {"top - 1\n  PID USER\n", 1, "top"},   {"top - 1\n  PID USER\n", 4, "PID"},
      {"top - 1\n  PID USER\n", 5, "USER"},  {"top - 1\n  PID USER\n", 6, ""},
      {"  lead", 1, ""},                      {"  lead", 2, "lead"},
      {"a\tb c", 1, "a\tb"},                  {"", 1, ""},
      {"a b", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qvutil::detail::status_field(c.output, c.k), c.want) << '"' << c.output << "\" " << c.k;
}

// The tools as the report calls them: the argument vectors and what each one prints.
std::vector<std::vector<std::string>> calls;
std::optional<std::string> recording_tool(const std::vector<std::string>& argv) {
  calls.push_back(argv);
  std::string out;
  for (int i = 1; i <= 70; ++i) out.append("f").append(std::to_string(i)).append(i % 10 == 0 ? "\n" : "   ");
  return out;
}
std::optional<std::string> missing_tool(const std::vector<std::string>&) { return std::nullopt; }

TEST(MemUsage, LabelIsPrintedAsItStandsAndNeverPassedToTheTools) {
  const std::string label = "Memory \"now\" $HOME $(id) `x` 'y';  ";
  calls.clear();
  qvutil::detail::set_tool_runner(recording_tool);
  testing::internal::CaptureStdout();
  qvutil::mem_usage(label);
  const std::string out = testing::internal::GetCapturedStdout();
  qvutil::detail::set_tool_runner(nullptr);
  EXPECT_EQ(out, label + "f68\n" + label + "f19\n");
  const std::string pid = std::to_string(::getpid());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"top", "-b", "-n", "1", "-p", pid}));
  EXPECT_EQ(calls[1], (std::vector<std::string>{"ps", "v", pid}));
  EXPECT_EQ(qvutil::trace_depth(), 0);
}

TEST(MemUsage, MissingToolGivesAWarningInsteadOfTheFigure) {
  qvutil::detail::set_tool_runner(missing_tool);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  qvutil::mem_usage("Mem: ");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  qvutil::detail::set_tool_runner(nullptr);
  EXPECT_EQ(out, "Mem: \nMem: \n");
  EXPECT_NE(err.find("WARNING from MEM_USAGE"), std::string::npos) << err;
  EXPECT_NE(err.find("Program top not found or cannot be run!  No memory figure."), std::string::npos) << err;
  EXPECT_NE(err.find("Program ps not found or cannot be run!  No memory figure."), std::string::npos) << err;
}

// The real tools, started without a shell: the label comes out unchanged before each figure
// (or before the warning where a tool is not installed), and a search path without them gives
// the warnings.
TEST(MemUsage, RealTools) {
  const std::string label = "L \"q\" $PATH: ";
  testing::internal::CaptureStdout();
  qvutil::mem_usage(label);
  const auto lines = test_support::split_lines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_TRUE(l.starts_with(label)) << l;

  EXPECT_EXIT(
      {
        ::setenv("PATH", "/nonexistent", 1);
        qvutil::mem_usage(label);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "Program top not found or cannot be run!.*Program ps not found");
}

}  // namespace
