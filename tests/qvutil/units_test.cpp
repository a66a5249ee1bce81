// The unit table: checked writes, flushes and closes, and records read in chunks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

namespace {

// Provokes write failures on units and standard output, mostly through /dev/full, and checks how
// each one surfaces: as a fatal message with exit status 3, or as a false result when the unit was
// opened with reported_by_caller. The fatal cases run in child processes, since they end the
// process. The reading tests fill a file, open it as a unit and check both the text returned and
// the RecordEnd value that tells why the read stopped.
constexpr int full_unit = 61;          // a unit opened on /dev/full, whose writes fail (ENOSPC)
const std::string big(20000, 'x');     // more than a stream buffer: the write itself fails

TEST(UnitWrites, EveryFailedWriteFlushOrCloseIsFatalAndNamesTheFile) {
  // Long texts fail in the write call itself. A one-character record only reaches the stream
  // buffer, so its failure first shows when the buffer is flushed, by flush_units, close_unit or
  // the normal end of the process.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"record longer than the buffer", [] { qvutil::write_record(full_unit, big); }},
      {"characters longer than the buffer", [] { qvutil::write_chars(full_unit, big); }},
      {"short record, then flush", [] {
         qvutil::write_record(full_unit, "x");
         qvutil::flush_units();
       }},
      {"short record, then close", [] {
         qvutil::write_record(full_unit, "x");
         qvutil::close_unit(full_unit);
       }},
      {"short record, then the process ends", [] {
         qvutil::write_record(full_unit, "x");
         // A normal exit is needed here, because std::_Exit would skip the exit handlers and
         // stream flushing, and the lost record would go unnoticed.
         std::exit(0);
       }},
      // The message goes to standard error, not to the default unit that failed.
      {"the failing unit is the message unit", [] {
         qvutil::u_werm = full_unit;
         qvutil::write_record(full_unit, big);
       }},
  };
  for (const auto& [what, call] : cases) {
    // The unit is opened inside the child, so the parent never holds it. Reaching std::_Exit(0)
    // gives status 0 and fails the case, as 3 is expected.
    EXPECT_EXIT(
        {
          if (!qvutil::open_unit(full_unit, "/dev/full", "w")) std::_Exit(2);
          call();
          std::_Exit(0);  // the write error did not end the process
        },
        testing::ExitedWithCode(3), "FATAL ERROR.*\n     Write error on file '/dev/full'!")
        << what;
  }
}

TEST(UnitWrites, StandardOutputThatFailsEndsWithStatusThree) {
  // The child asks for status 0 each time, so the 3 shows that the failure overrides the requested
  // status. The first and last cases do not flush, which leaves the discovery to the end of the
  // process, and the last one bypasses qvutil's own writers.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a note, then the normal end", [] { qvutil::msg(0, "a note"); }},
      {"a note, then a flush", [] {
         qvutil::msg(0, "a note");
         qvutil::flush_units();
       }},
      {"a record, then a close", [] {
         qvutil::write_record(qvutil::stdout_, "x");
         qvutil::close_unit(qvutil::stdout_);
       }},
      {"a program's own printing", [] { std::fputs("printed\n", stdout); }},
  };
  for (const auto& [what, call] : cases) {
    EXPECT_EXIT(
        {
          const int full = ::open("/dev/full", O_WRONLY);
          if (full < 0 || ::dup2(full, 1) < 0) std::_Exit(2);
          call();
          std::exit(0);
        },
        testing::ExitedWithCode(3), "Write error on standard output!")
        << what;
  }
}

TEST(UnitWrites, AFailedUnitIsMarkedAndNeverWrittenAgain) {
  // With reported_by_caller a failed write returns false and the process goes on, so this test
  // needs no child.
  ASSERT_TRUE(qvutil::open_unit(full_unit, "/dev/full", "w", qvutil::UnitFailure::reported_by_caller));
  EXPECT_TRUE(qvutil::unit_writable(full_unit));
  EXPECT_FALSE(qvutil::write_record(full_unit, big));
  EXPECT_TRUE(qvutil::unit_failed(full_unit));
  EXPECT_FALSE(qvutil::unit_writable(full_unit));
  // One character would fit into the buffer and seem to succeed, so the false here comes from the
  // failure mark and not from a new write error.
  EXPECT_FALSE(qvutil::write_record(full_unit, "x"));
  EXPECT_FALSE(qvutil::write_chars(full_unit, "x"));
  qvutil::close_unit(full_unit);
  EXPECT_FALSE(qvutil::unit_failed(full_unit));  // a unit opened again starts afresh
}

// A file whose folder is removed while it is written loses everything: its close is a write
// error, as is the end of the process for a file left open until then.
TEST(UnitWrites, AFileWithoutALinkAtItsCloseHasFailed) {
  // On Linux an open file that has lost its last link still accepts writes, so no write call
  // reports this loss. It has to be detected when the unit is closed or the process ends.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"closed by the caller", [] { qvutil::close_unit(64); }},
      {"left open until the process ends", [] { std::exit(0); }},
  };
  for (const auto& [what, call] : cases) {
    EXPECT_EXIT(
        {
          std::filesystem::create_directories("lost_folder");
          if (!qvutil::open_unit(64, "lost_folder/data.txt", "w")) std::_Exit(2);
          qvutil::write_record(64, "a record");
          std::filesystem::remove_all("lost_folder");
          call();
          std::_Exit(0);
        },
        testing::ExitedWithCode(3), "FATAL ERROR.*\n     Write error on file 'lost_folder/data.txt'!")
        << what;
  }
}

TEST(UnitWrites, TheCloseTellsAUnitThatReportsItsOwnFailures) {
  ASSERT_TRUE(qvutil::open_unit(65, "kept.txt", "w", qvutil::UnitFailure::reported_by_caller));
  EXPECT_EQ(qvutil::unit_name(65), "kept.txt");
  qvutil::write_record(65, "a record");
  // The close returns true only after the data has reached a file that still exists; afterwards
  // the unit's name is empty again.
  EXPECT_TRUE(qvutil::close_unit(65));
  EXPECT_EQ(qvutil::unit_name(65), "");
  EXPECT_EQ(test_support::read_file("kept.txt"), "a record\n");

  std::filesystem::create_directories("gone");
  ASSERT_TRUE(qvutil::open_unit(65, "gone/lost.txt", "w", qvutil::UnitFailure::reported_by_caller));
  qvutil::write_record(65, "a record");
  std::filesystem::remove_all("gone");
  EXPECT_FALSE(qvutil::close_unit(65));  // no message: the caller tells

  ASSERT_TRUE(qvutil::open_unit(65, "/dev/full", "w", qvutil::UnitFailure::reported_by_caller));
  // The short record is only buffered, so the full device is first noticed by the close, whose
  // false result is the only sign of it.
  qvutil::write_record(65, "x");
  EXPECT_FALSE(qvutil::close_unit(65));

  // A unit read from, and one not open, close without a failure.
  ASSERT_TRUE(qvutil::open_unit(65, "kept.txt", "r"));
  EXPECT_TRUE(qvutil::close_unit(65));
  EXPECT_TRUE(qvutil::close_unit(65));
  EXPECT_EQ(qvutil::unit_name(qvutil::stdout_), "");
}

// The routine handed to msg runs first, then those registered with at_fatal_end from the highest
// floor down: caller, then 2, 1 and 0. Registration order differs from this on purpose, so that
// the floors alone explain the result. The string is printed from the floor 0 routine because
// msg(3) does not return. If the nested fatal message started the routines again, names would
// appear twice.
TEST(UnitWrites, AFatalMessageRunsThePackagesExitRoutinesHigherFloorsFirst) {
  EXPECT_EXIT(
      {
        static std::string order;
        qvutil::at_fatal_end([] { order += "plot "; }, 1);
        qvutil::at_fatal_end([] { order += "layout "; }, 2);
        qvutil::at_fatal_end([] {
          order += "last";
          // A further fatal message while the first one ends the process is only written.
          qvutil::msg(3, "second");
          std::fprintf(stderr, "order: %s\n", order.c_str());
        }, 0);
        qvutil::msg(3, "first", std::nullopt, [] { order += "caller "; });
      },
      testing::ExitedWithCode(3), "first(.|\n)*second(.|\n)*order: caller layout plot last");
}

// A unit on a file of the given content.
void open_with(int unit, const std::string& name, const std::string& content) {
  // A failed ASSERT in a helper returns from the helper only, so the calling test would carry on
  // without an open unit.
  test_support::write_file(name, content);
  ASSERT_TRUE(qvutil::open_unit(unit, name, "r"));
}

TEST(UnitReads, RecordsAreReadInChunksUpToTheLimit) {
  struct Case {
    const char* what;
    std::string content;
    std::size_t limit;
    std::string want;
    qvutil::RecordEnd end;
  };
  // The NUL is added as a one-character string because a literal would end at it. The record has
  // 9005 bytes with the NUL at offset 4, so the first chunk of 4096 bytes already holds it.
  const std::string nul_record = "abcd" + std::string(1, '\0') + std::string(9000, 'y');
  // The limit is tested before the line end is seen: ten characters with a limit of 10 count as
  // cut even though only the line end is left. Text without a final line end is still a record, so
  // the read returns true with end_of_file.
  const Case cases[] = {
      {"a line", "abc\ndef\n", qvutil::max_record_length, "abc", qvutil::RecordEnd::line_end},
      {"carriage return dropped", "abc\r\n", qvutil::max_record_length, "abc", qvutil::RecordEnd::line_end},
      {"last line without line end", "abc", qvutil::max_record_length, "abc", qvutil::RecordEnd::end_of_file},
      {"cut at the limit", "abcdefghijklmn\n", 10, "abcdefghij", qvutil::RecordEnd::cut},
      {"a line of the limit's length", "abcdefghij\n", 10, "abcdefghij", qvutil::RecordEnd::cut},
      {"longer than one chunk", std::string(9000, 'z') + "\n", qvutil::max_record_length, std::string(9000, 'z'),
       qvutil::RecordEnd::line_end},
      {"NUL byte: the chunk that holds it, no more", nul_record, qvutil::max_record_length,
       nul_record.substr(0, 4096), qvutil::RecordEnd::not_text},
      {"NUL byte in a record that ends in its chunk", "ab" + std::string(1, '\0') + "c\n", qvutil::max_record_length,
       "ab" + std::string(1, '\0') + "c", qvutil::RecordEnd::line_end},
  };
  for (const auto& c : cases) {
    open_with(62, "units_read.txt", c.content);
    std::string line;
    qvutil::RecordEnd end{};
    EXPECT_TRUE(qvutil::read_record(62, line, c.limit, &end)) << c.what;
    EXPECT_EQ(line, c.want) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
    qvutil::close_unit(62);
  }
  // After a cut the rest of the record comes next.
  open_with(62, "units_read.txt", "abcdefghijklmn\nxy\n");
  // The first read takes ten of the fourteen characters, which leaves "klmn" for the second. That
  // read stops at the line end and does not run on into "xy".
  std::string line;
  qvutil::read_record(62, line, 10);
  EXPECT_TRUE(qvutil::read_record(62, line, 10));
  EXPECT_EQ(line, "klmn");
  qvutil::close_unit(62);
}

TEST(UnitReads, AnEndlessRecordIsReadWithBoundedMemory) {
  // This device delivers NUL bytes without end and never a line end. The read therefore has to
  // stop after its first chunk, which the size of 4096 confirms.
  ASSERT_TRUE(qvutil::open_unit(63, "/dev/zero", "r"));
  std::string line;
  qvutil::RecordEnd end{};
  EXPECT_TRUE(qvutil::read_record(63, line, qvutil::max_record_length, &end));
  EXPECT_EQ(end, qvutil::RecordEnd::not_text);
  EXPECT_EQ(line.size(), 4096u);
  qvutil::close_unit(63);
}

}  // namespace
