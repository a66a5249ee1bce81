// Runs that cannot finish their files say so and end with status 3, and what they could end
// still renders: a closed pipe on standard output, memory that runs out inside a drawing
// routine, an output folder removed during the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/program_run.hpp"
#include "tests/support/support.hpp"

namespace {

using program_test::ScratchDir;
using test_support::RunResult;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

// The page ends with %%EOF once, and Ghostscript renders it.
void expect_ended_page(const std::string& path, const std::string& what) {
  const std::string ps = test_support::read_file(path);
  EXPECT_EQ(count(ps, "%%EOF"), 1u) << what;
  EXPECT_NE(ps.find("%%Trailer"), std::string::npos) << what;
  EXPECT_RENDERS(path);
}

// The reader of standard output has gone: the write fails with EPIPE instead of a signal
// that ends the program mid-line.
TEST(ClosedPipe, EachProgramEndsWithTheWriteErrorAndAnEndedPage) {
  const struct {
    const char* name;
    const char* path;
  } programs[] = {{"tov6_zuzire", TOV6_ZUZIRE}, {"tov6_vundo", TOV6_VUNDO}, {"tov6_nobs", TOV6_NOBS}};
  for (const auto& p : programs) {
    ScratchDir dir;
    const RunResult r = program_test::run_into_closed_pipe(dir.path(), p.path);
    ASSERT_NE(r.status, 141) << p.name << ": ended by SIGPIPE";
    EXPECT_EQ(r.status, 3) << p.name << "\n" << r.err;
    EXPECT_NE(r.err.find("FATAL ERROR"), std::string::npos) << p.name;
    EXPECT_EQ(count(r.err, "Write error on standard output!"), 1u) << p.name << "\n" << r.err;
    EXPECT_EQ(count(r.err, "Write error"), 1u) << p.name;
    expect_ended_page(dir.file(std::string(p.name) + ".ps"), p.name);
  }
}

// The same pipeline that a shell builds: the program's status is 3, not 141.
TEST(ClosedPipe, AShellPipelineReportsTheFailure) {
  ScratchDir dir;
  const RunResult r = test_support::run_program(
      {"/bin/bash", "-c", "(sleep 0.5; exec \"$0\" </dev/null 2>err.txt) | true; echo \"${PIPESTATUS[@]}\"", TOV6_ZUZIRE},
      dir.path());
  EXPECT_EQ(r.out, "3 0\n") << r.err;
  EXPECT_NE(test_support::read_file(dir.file("err.txt")).find("Write error on standard output!"), std::string::npos);
  expect_ended_page(dir.file("tov6_zuzire.ps"), "pipeline");
}

// The failures that the small driver meets: each names what was lost, ends with status 3,
// and leaves a page that renders.
TEST(RunEnd, FailuresInsideTheRunEndThroughTheFatalPath) {
  struct Case {
    const char* what;
    const char* message;               // on standard error, after a fatal header
    const char* page;                  // the ended page to render
    const char* gone;                  // a file that must not exist afterwards; "" for none
  };
  const Case cases[] = {
      {"text_without_memory", "(Re)Allocation of memory failed!", "t.ps", ""},
      {"page_folder_removed", "Write error on file 'out/t.ps'!", "rescued.ps", "out"},
      {"data_folder_removed", "Write error on file 'out/data.txt'!", "t.ps", "out"},
  };
  for (const auto& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator ends the process itself when memory runs out.
    if (std::string(c.what) == "text_without_memory") continue;
#endif
    ScratchDir dir;
    const RunResult r = test_support::run_program({RUN_END_DRIVER, c.what}, dir.path());
    EXPECT_EQ(r.status, 3) << c.what << "\n" << r.err;
    const std::size_t header = r.err.find("FATAL ERROR");
    ASSERT_NE(header, std::string::npos) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message, header), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(count(r.err, "FATAL ERROR"), 1u) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << c.what;
    expect_ended_page(dir.file(c.page), c.what);
    if (*c.gone) {
      EXPECT_FALSE(std::filesystem::exists(dir.file(c.gone))) << c.what;
    }
  }
}

// The routine in which memory ran out is named, and the page holds what was drawn before.
TEST(RunEnd, MemoryThatRunsOutNamesTheRoutineAndKeepsTheDrawing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no failing allocation under the address sanitizer";
#endif
  ScratchDir dir;
  const RunResult r = test_support::run_program({RUN_END_DRIVER, "text_without_memory"}, dir.path());
  EXPECT_NE(r.err.find("FATAL ERROR in PS_TEXT"), std::string::npos) << r.err;
  const std::string ps = test_support::read_file(dir.file("t.ps"));
  EXPECT_NE(ps.find(" L"), std::string::npos);  // the line before the text
  EXPECT_EQ(ps.find("aaaa"), std::string::npos);
}

}  // namespace
