// Shared helpers of the tests: files, trimming, Ghostscript rendering, PostScript tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

std::string rtrim(std::string_view s);
std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view text);
std::vector<std::string> split_lines(std::string_view text);

// A fresh directory under the test's working directory, emptied first.
std::string fresh_dir(const std::string& name);

struct RunResult {
  int status = -1;                     // exit status, or -1 when the program could not run
  std::string out, err;
};
// Runs a program with an argument vector (no shell), standard input from /dev/null, in the
// folder dir when one is given, and collects its output.
RunResult run_program(const std::vector<std::string>& argv, const std::string& dir = "");

// Renders a PostScript file with Ghostscript on the null device.
RunResult render_ps(const std::string& path);
// Renders the first page to a PNG file, kept as an artefact for a person to look at.
RunResult render_png(const std::string& path, const std::string& png);

// PostScript text split into tokens (comments dropped, strings kept whole).
std::vector<std::string> ps_tokens(std::string_view text);

}  // namespace test_support

// Asserts that Ghostscript accepts the file: status 0 and nothing on standard error.
#define EXPECT_RENDERS(path)                                                      \
  do {                                                                            \
    auto gs_result_ = test_support::render_ps(path);                              \
    EXPECT_EQ(gs_result_.status, 0) << (path) << "\n" << gs_result_.out << gs_result_.err; \
    EXPECT_EQ(gs_result_.err, "") << (path);                                      \
  } while (0)
