// Call trace and message routine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

using test_support::read_file;
using test_support::split_lines;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Passing no name and 1 as the third argument empties the whole trace whatever its depth. The
// trace outlives a single test, so names left by one would show up in the next one's headers.
void clear_trace() { qvutil::saft(std::nullopt, std::nullopt, 1); }

// The names go on in list order, so the last one is the innermost routine and comes first in a
// message header. Nothing is popped here; the fixture's TearDown empties the trace.
void push_all(std::initializer_list<const char*> names) {
  for (const char* n : names) qvutil::saft(n);
}

// Sends one message to a file unit and returns the records written there.
std::vector<std::string> records_on_unit(int kind, std::string_view text,
                                         std::optional<std::string_view> advance = std::nullopt) {
  // One file per test: the tests of this file run in parallel processes.
  const std::string path = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt";
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so need a void
  // function.
  EXPECT_TRUE(qvutil::open_unit(42, path, "w"));
  qvutil::msg(kind, text, 42, nullptr, std::nullopt, advance);
  // The unit is closed before the file is read, so the records are compared only once the writing
  // is over.
  qvutil::close_unit(42);
  return split_lines(read_file(path));
}

class Messages : public testing::Test {
 protected:
  void SetUp() override { clear_trace(); }
  void TearDown() override { clear_trace(); }
};

// The name table grows in blocks: four names fit a size of 4, and the fifth takes it to 8. Growing
// must keep the earlier names. Index 1 is the oldest name, so k = 3 expects 'A' + 2, which is "C";
// rtrim takes off the padding of the stored name.
TEST_F(Messages, TraceGrowsByFourAndKeepsNames) {
  EXPECT_EQ(qvutil::mnsf, 0);
  push_all({"A", "B", "C", "D"});
  EXPECT_EQ(qvutil::mnsf, 4);
  qvutil::saft("E");
  EXPECT_EQ(qvutil::mnsf, 8);
  EXPECT_EQ(qvutil::trace_depth(), 5);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(test_support::rtrim(qvutil::trace_name(k)), std::string(1, 'A' + k - 1));
}

// A pop with nothing on the trace must leave the depth at 0 and not go below it. The name handed
// over together with the reset does not stay, and the reset also takes the table size back to 0.
TEST_F(Messages, PopOnEmptyTraceAndResetAfterPush) {
  qvutil::saft();
  EXPECT_EQ(qvutil::trace_depth(), 0);
  qvutil::saft("X", std::nullopt, 1);
  EXPECT_EQ(qvutil::trace_depth(), 0);
  EXPECT_EQ(qvutil::mnsf, 0);
}

TEST_F(Messages, ScopePopsOnEveryReturn) {
  auto early = [](bool leave) {
    qvutil::TraceScope trace("EARLY");
    if (leave) return 1;
    return 2;
  };
  early(true);
  early(false);
  EXPECT_EQ(qvutil::trace_depth(), 0);
}

// The header runs from the innermost name outwards, the reverse of the order in which the names
// were pushed.
TEST_F(Messages, HeaderNamesRoutineAndCallers) {
  push_all({"LQ_INIT", "PS_INIT", "GUN"});
  auto lines = records_on_unit(1, "New start value is <= then already assigned unit number(s)!");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " *** WARNING from GUN called by PS_INIT called by LQ_INIT:");
  EXPECT_EQ(lines[1], "     New start value is <= then already assigned unit number(s)!");
}

TEST_F(Messages, HeaderForEachKindWithEmptyTrace) {
  struct Case {
    int kind;
    const char* header;
  };
  // Kind 7 does not exist, so the message routine reports itself: MSG stands in the header even
  // though the trace is empty.
  const Case cases[] = {{1, " *** WARNING *** "}, {2, " *** ERROR *** "}, {7, " *** ERROR in MSG:"}};
  for (const auto& c : cases) {
    auto lines = records_on_unit(c.kind, "text");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.header) << c.kind;
  }
}

// The name has 36 characters: the 26 letters and the digits up to 5 make the 32 that are kept.
TEST_F(Messages, LongNameIsCutTo32) {
  qvutil::saft("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  auto lines = records_on_unit(2, "x");
  EXPECT_EQ(lines[0], " *** ERROR in ABCDEFGHIJKLMNOPQRSTUVWXYZ012345:");
}

// The first line ends after 69 characters. The next link, " called by SECOND_ROUTINE_NAME", has 30
// more and would reach 99, so it moves to a continuation line indented by five blanks.
TEST_F(Messages, LongChainBreaksBefore80) {
  push_all({"OUTERMOST_ROUTINE_NAME", "SECOND_ROUTINE_NAME", "THIRD_ROUTINE_NAME", "FOURTH", "INNER"});
  auto lines = records_on_unit(1, "w");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " *** WARNING from INNER called by FOURTH called by THIRD_ROUTINE_NAME");
  EXPECT_EQ(lines[1], "     called by SECOND_ROUTINE_NAME called by OUTERMOST_ROUTINE_NAME:");
  EXPECT_LE(lines[0].size(), 80u);

  CaptureStderr();
  qvutil::msg(1, "w");
  std::string term = GetCapturedStderr();
  auto tl = split_lines(term);
  // ASSERT stops the test here, since the lines below index three records.
  ASSERT_EQ(tl.size(), 3u);
  // Standard error is a file here, so the header lines come without the bell and bold.
  EXPECT_EQ(tl[0], lines[0]);
  EXPECT_EQ(tl[1], lines[1]);
  EXPECT_EQ(tl[2], "     w");
}

// In the source, four backslashes are the two that separate records. A pair at the end yields an
// empty last record, and an empty text still yields one record. Kind 0 writes the text bare with
// its trailing blanks; the warning and error kinds add a header and indent each record by five
// blanks.
TEST_F(Messages, TextSplitsAtBackslashPairs) {
  struct Case {
    int kind;
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, "a\\\\", {"a", ""}},
      {0, "", {""}},
      {0, "one\\\\two  ", {"one", "two  "}},
      {2, "", {" *** ERROR *** ", "     "}},
      {1, "x\\\\y", {" *** WARNING *** ", "     x", "     y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(records_on_unit(c.kind, c.text), c.want) << c.text;
}

TEST_F(Messages, AdvanceNoLeavesOnlyLastRecordOpen) {
  records_on_unit(0, "first\\\\second", "NO");
  // The raw file is read because splitting into lines could hide whether the last record ended in
  // a newline. The file name repeats the test's name, from which records_on_unit builds its path,
  // so the two must be renamed together.
  std::string raw = read_file("AdvanceNoLeavesOnlyLastRecordOpen.txt");
  EXPECT_EQ(raw, "first\nsecond");
}

// The kind and not the unit number picks the stream: a note sent to unit 0 comes out on standard
// output, a warning sent to unit 6 on standard error. Each text appears once, not once for the
// unit and once more for the terminal.
TEST_F(Messages, StandardUnitsWriteOnceToTheTerminal) {
  CaptureStdout();
  CaptureStderr();
  qvutil::msg(0, "note", 0);
  qvutil::msg(1, "warn", 6);
  std::string out = GetCapturedStdout();
  std::string err = GetCapturedStderr();
  EXPECT_EQ(out, "note\n");
  EXPECT_EQ(err, " *** WARNING *** \n     warn\n");
}

TEST_F(Messages, NegativeUnitWritesUnitAndTerminal) {
  ASSERT_TRUE(qvutil::open_unit(43, "neg.txt", "w"));
  CaptureStdout();
  qvutil::msg(0, "both", -43);
  EXPECT_EQ(GetCapturedStdout(), "both\n");
  qvutil::close_unit(43);
  EXPECT_EQ(read_file("neg.txt"), "both\n");
}

TEST_F(Messages, UnitNotOpenGoesToTheTerminal) {
  CaptureStdout();
  qvutil::msg(0, "lost?", 77);
  EXPECT_EQ(GetCapturedStdout(), "lost?\n");
}

// A unit open only for reading cannot take a message: it goes to the terminal, a fatal one too.
TEST_F(Messages, UnitOpenForReadingGoesToTheTerminal) {
  const std::string path = "read_only_unit.txt";
  test_support::write_file(path, "data\n");
  ASSERT_TRUE(qvutil::open_unit(43, path, "r"));
  CaptureStderr();
  qvutil::msg(2, "kept?", 43);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("     kept?\n"), std::string::npos) << err;
  // The fatal call runs in a child process, so the parent goes on with unit 43 still open and can
  // close it below.
  EXPECT_EXIT(qvutil::msg(3, "fatal kept?", 43), testing::ExitedWithCode(3), "     fatal kept\\?");
  qvutil::close_unit(43);
  EXPECT_EQ(read_file(path), "data\n");
}

// MSG is put in front of the callers, the bad kind is reported, and then the text follows without
// indentation and without its trailing blanks. The call returns, unlike a fatal one.
TEST_F(Messages, BadKindNamesMsgAndGoesOn) {
  push_all({"CALLER", "INNER"});
  auto lines = records_on_unit(7, "some text  ");
  std::vector<std::string> want = {" *** ERROR in MSG called by INNER called by CALLER:",
                                   "     Illegal type '7' in call to MSG.", "some text"};
  EXPECT_EQ(lines, want);
}

// The last argument silences the message and also keeps kind 3 from ending the process; otherwise
// the test would never reach the check below.
TEST_F(Messages, QuietSuppressesEvenFatal) {
  CaptureStderr();
  qvutil::msg(3, "never", std::nullopt, nullptr, true);
  EXPECT_EQ(GetCapturedStderr(), "");
}

void exit_routine() { std::fputs("EXIT ROUTINE RAN\n", stderr); }

TEST_F(Messages, FatalRunsExitRoutineLastAndEndsWithStatus3) {
  EXPECT_EXIT(
      {
        qvutil::saft("BOOM");
        qvutil::msg(3, "boom", std::nullopt, exit_routine);
      },
      testing::ExitedWithCode(3), "FATAL ERROR in BOOM:[^\n]*\n     boom\nEXIT ROUTINE RAN");
  EXPECT_EXIT(qvutil::msg(3, "plain"), testing::ExitedWithCode(3), "FATAL ERROR \\*\\*\\*");
}

// The library calls the clock as a plain function without arguments, so the reading lives in a
// global that the test moves by setting count.
qvutil::ClockReading fake_now{0, 1000, 99};
qvutil::ClockReading fake_clock() { return fake_now; }

// The first call runs from 90 over the top count 99 to 5: 9 ticks up to 99, one for the step to 0
// and 5 more make 15. The second runs from 5 to 8. It is still open when collection is switched
// off, and its 3 ticks are counted all the same, which gives 18 ticks in 2 calls.
TEST_F(Messages, CollectionCountsCallsAndWrappedTicks) {
  qvutil::set_usage_clock(fake_clock);
  fake_now.count = 90;
  qvutil::saft("TIMED", 1);
  fake_now.count = 5;  // wrapped past 99
  qvutil::saft();
  qvutil::saft("TIMED");
  fake_now.count = 8;
  qvutil::saft(std::nullopt, 0);
  EXPECT_FALSE(qvutil::collecting());
  auto table = qvutil::usage_table();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(test_support::rtrim(table[0].name), "TIMED");
  EXPECT_EQ(table[0].calls, 2);
  EXPECT_EQ(table[0].ticks, 15 + 3);
  // The clock setting is shared by the process, so the fake one must not stay in place for later
  // tests.
  qvutil::set_usage_clock(nullptr);
}

}  // namespace
