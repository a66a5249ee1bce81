// Source descriptions and location texts of the reader's messages.
#include "lucetra/reader/detail/location.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace lucetra::detail;

TEST(Location, Texts) {
  struct Case { const char* what; SourceKind kind; long long n; std::string description; const char* want; };
  // The file row with "./" also has trailing blanks in its name; both are gone from the text, so
  // the two spellings of a file give the same description.
  const Case cases[] = {
      {"file", SourceKind::file, 7, file_description("a.lqd"), " on line 7 of input file 'a.lqd'."},
      {"file named with ./", SourceKind::file, 2, file_description("./a.lqd   "), " on line 2 of input file 'a.lqd'."},
      {"named array", SourceKind::array, 3, array_description("'mirror'"),
       " at index 3 of input character array 'mirror'."},
      {"unnamed array keeps one point", SourceKind::array, 5, array_description(""),
       " at index 5 of input character array."},
      {"blank name is no name", SourceKind::array, 5, array_description("   "),
       " at index 5 of input character array."},
      {"restart", SourceKind::array, 1, "", " at index 1."},
  };
  for (const auto& c : cases) {
    const std::string loc = location_text(c.kind, c.n, c.description);
    // The length is the same for short and long texts, so the padding has to be trimmed before the
    // wording can be compared.
    EXPECT_EQ(loc.size(), location_length) << c.what;
    EXPECT_EQ(trimmed_location(loc), c.want) << c.what;
  }
  const std::string loc = location_text(SourceKind::file, 12, file_description("t.lqd"));
  EXPECT_EQ(short_location(loc), " on line 12 of input file 't.lqd'");
}

TEST(Location, CutTo80Characters) {
  // The 26 characters up to the opening quote and a name of 100 do not fit, so the cut falls
  // inside the name and takes the closing quote and the point with it.
  const std::string loc = location_text(SourceKind::file, 1, file_description(std::string(100, 'n')));
  EXPECT_EQ(loc.size(), location_length);
  EXPECT_EQ(loc.substr(0, 26), " on line 1 of input file '");
  EXPECT_EQ(loc.back(), 'n');
  EXPECT_EQ(short_location(loc), loc);  // no final point left to drop
}

}  // namespace
