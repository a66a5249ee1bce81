// Option defaults, environment, command line, file units, quoted-text search, date string.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

using test_support::rtrim;

namespace {

// Compares what the qvutil helpers return with literal values, from optional arguments and
// blank-padded environment and argument strings to unit numbers and records written to and read
// back from a file. The environment, the command line and the unit table are state of the whole
// process, so the order of calls inside a test matters. Tests that end the process or depend on
// untouched state run their calls in a child process through EXPECT_EXIT and judge it by exit
// status and standard error.
TEST(Options, Defaults) {
  EXPECT_EQ(qvutil::optint(), 1);
  EXPECT_EQ(qvutil::optint(std::nullopt, 4), 4);
  EXPECT_EQ(qvutil::optint(7, 4), 7);
  EXPECT_EQ(qvutil::optreal(), 0.0);
  EXPECT_EQ(qvutil::optreal(std::nullopt, 2.5), 2.5);
  EXPECT_FALSE(qvutil::optlog());
  EXPECT_TRUE(qvutil::optlog(std::nullopt, true));
  EXPECT_FALSE(qvutil::optsw());
  EXPECT_FALSE(qvutil::optsw(0, true));  // x decides when present
  EXPECT_TRUE(qvutil::optsw(-3, false));
  EXPECT_TRUE(qvutil::optsw(std::nullopt, true));
}

TEST(Options, Optchar) {
  using std::nullopt;
  struct Case {
    std::optional<std::string_view> s, sset, sub, vset;
    std::optional<int> d;
    int want;
  };
  // Positions count from 1 and 0 means no match. In "abcabc" the set "cb" matches at 2, the first
  // character that is either c or b, while the substring "ca" starts at 3. With vset the result is
  // the first character outside the set, so "aab" against "a" gives 3.
  const Case cases[] = {
      {"abc  ", nullopt, nullopt, nullopt, nullopt, 3},  // trimmed length
      {"abcabc", "cb", "ca", nullopt, nullopt, 2},       // sset goes before sub
      {"abcabc", nullopt, "ca", nullopt, nullopt, 3},
      {"abc", nullopt, "", nullopt, nullopt, 1},
      {"abc", nullopt, "x", nullopt, nullopt, 0},
      {"aab", nullopt, nullopt, "a", nullopt, 3},
      {"aaa", nullopt, nullopt, "a", nullopt, 0},
      {nullopt, nullopt, nullopt, nullopt, 9, 9},
      {nullopt, nullopt, nullopt, "a", nullopt, 1},
      {nullopt, nullopt, nullopt, nullopt, nullopt, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qvutil::optchar(c.s, c.sset, c.sub, c.vset, c.d), c.want) << (c.s ? *c.s : "(absent)");
}

TEST(Options, EnvironmentAndArguments) {
  unsetenv("QV_TEST_UNSET");
  std::string v = qvutil::env("QV_TEST_UNSET  ", "~");
  EXPECT_EQ(v.substr(0, 1), "~");
  // The result has a fixed width of 160: one character of default text plus 159 blanks. Longer
  // values are cut to that width, as the 200-character value below shows.
  EXPECT_EQ(v.substr(1), std::string(159, ' '));
  EXPECT_EQ(qvutil::env("QV_TEST_UNSET"), std::string(160, ' '));
  setenv("QV_TEST_SET", "value", 1);
  EXPECT_EQ(rtrim(qvutil::env("QV_TEST_SET", "~")), "value");
  setenv("QV_TEST_LONG", std::string(200, 'x').c_str(), 1);
  EXPECT_EQ(qvutil::env("QV_TEST_LONG"), std::string(160, 'x'));

  // Without set_command_line the process's own command line is used.
  EXPECT_THAT(rtrim(qvutil::arg(0)), testing::HasSubstr("options_test"));
  // The replacement stays in force for the rest of the process, so the check of argument 0 has to
  // come before it.
  const char* argv[] = {"/usr/bin/prog", "one"};
  qvutil::set_command_line(2, argv);
  EXPECT_EQ(rtrim(qvutil::arg(1)), "one");
  EXPECT_EQ(qvutil::arg(1).size(), 128u);
  EXPECT_EQ(rtrim(qvutil::arg(5, "dflt")), "dflt");
  EXPECT_EQ(qvutil::arg(-1), std::string(128, ' '));
}

TEST(Options, GunHandsOutFreeUnits) {
  // The child keeps the unit table and the remembered start value out of the other tests. Unit 13
  // is taken by hand, so the call after 12 skips to 14.
  EXPECT_EXIT(
      {
        int a = qvutil::gun();
        int b = qvutil::gun();
        qvutil::open_unit(13, "/dev/null", "w");
        int c = qvutil::gun(12);  // not below the remembered start: no warning
        int d = qvutil::gun();
        std::fprintf(stderr, "units %d %d %d %d\n", a, b, c, d);
        int e = qvutil::gun(5);   // moved back: warning; 5 and 6 are the standard units
        std::fprintf(stderr, "unit %d\n", e);
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "units 10 11 12 14\n.*WARNING from GUN:[^\n]*\n     New start value is <= then already assigned unit number\\(s\\)!\n"
      "unit 7");
}

TEST(Options, GunWithEmptyRangeIsFatal) {
  EXPECT_EXIT(qvutil::gun(20, 19), testing::ExitedWithCode(3),
              "FATAL ERROR in GUN:.*\n     No unused unit found in range from 20 to 19!");
}

TEST(Options, Findel) {
  struct Case {
    const char* s;
    const char* sub;
    int want;
  };
  // The result is the position of the first match outside quotes: in 'a=1'=2 the quoted sign at 3
  // is passed over and 6 is returned. A match found only behind an unclosed quote gives the
  // negative character code of that quote, 39 or 34, but an unclosed quote without a match gives
  // 0.
  const Case cases[] = {
      {"a=1", "=", 2},          {"'a=1'=2", "=", 6},     {"'a=1", "=", -39},  {"\"a=1", "=", -34},
      {"abc", "=", 0},          {"a='x'", "=", 2},       {"'x' 'y'", "=", 0}, {"'x'=\"=\"=", "=", 4},
      {"'unclosed", "=", 0},    {"\"a'b\"=c", "=", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(qvutil::findel(c.s, c.sub), c.want) << c.s;
}

TEST(Options, DateStringIsCachedUntilUpdate) {
  EXPECT_EXIT(
      {
        std::string first = qvutil::dtz(false);
        std::string fresh = qvutil::dtz();
        std::string again = qvutil::dtz();
        bool ok = first == std::string(28, ' ') && fresh == again && fresh.size() == 28 &&
                  std::regex_match(fresh, std::regex(R"(\d\d [A-Z][a-z]{2} \d{4}  \d\d:\d\d:\d\d  [+-]\d{4})"));
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Options, VersionText) { EXPECT_EQ(qvutil::version, "0.42f "); }

TEST(Units, StandardUnitsAndFiles) {
  EXPECT_TRUE(qvutil::unit_open(0));
  EXPECT_TRUE(qvutil::unit_open(5));
  EXPECT_TRUE(qvutil::unit_open(6));
  EXPECT_FALSE(qvutil::unit_open(50));
  EXPECT_FALSE(qvutil::write_record(50, "nowhere"));
  ASSERT_TRUE(qvutil::open_unit(50, "unit50.txt", "w"));
  EXPECT_TRUE(qvutil::write_record(50, "one"));
  // The false leaves out the line end, so the file ends in "two" without one. Reading still
  // delivers that as a record, and only the third read reports the end.
  EXPECT_TRUE(qvutil::write_record(50, "two", false));
  qvutil::close_unit(50);
  EXPECT_FALSE(qvutil::unit_open(50));
  EXPECT_EQ(test_support::read_file("unit50.txt"), "one\ntwo");
  ASSERT_TRUE(qvutil::open_unit(50, "unit50.txt", "r"));
  std::string line;
  EXPECT_TRUE(qvutil::read_record(50, line));
  EXPECT_EQ(line, "one");
  EXPECT_TRUE(qvutil::read_record(50, line));
  EXPECT_EQ(line, "two");
  EXPECT_FALSE(qvutil::read_record(50, line));
  qvutil::close_unit(50);
}

}  // namespace
