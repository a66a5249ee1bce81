// Number texts: the real and integer format languages, saved defaults, case conversion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

using test_support::rtrim;
using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every test starts and ends with the defaults the process starts with and an empty trace.
class NumberText : public testing::Test {
 protected:
  // Each converter gets its format twice: the first is used for this call, the second becomes the
  // saved default for later calls without a format. r2c and r2ch keep separate defaults, as do i2c
  // and i2ch, so all four have to be reset. Without this, a default saved by one test would change
  // what another one prints.
  static void restore() {
    qvutil::r2c(0.0, "F.2", "F.2");
    qvutil::i2c(0, "I", "I");
    qvutil::r2ch(0.0, "F.2", "F.2");
    qvutil::i2ch(0, "I", "I");
    qvutil::saft(std::nullopt, std::nullopt, 1);
  }
  void SetUp() override { restore(); }
  void TearDown() override { restore(); }
};

// One conversion with the format given in the call, so the saved defaults play no part in the
// result.
struct RealCase {
  const char* fmt;
  double x;
  const char* want;     // the result without trailing blanks
  const char* warning;  // text expected on standard error, or "" for none
};

// Each case captures standard error on its own, so that a stray warning is pinned to the format
// that caused it. The full length of 64 is checked before the trailing blanks are taken off for
// the comparison.
void check_real_cases(const std::vector<RealCase>& cases) {
  for (const auto& c : cases) {
    CaptureStderr();
    std::string got = qvutil::r2c(c.x, c.fmt);
    std::string err = GetCapturedStderr();
    EXPECT_EQ(got.size(), 64u) << c.fmt << " " << c.x;
    EXPECT_EQ(rtrim(got), c.want) << c.fmt << " " << c.x;
    // An empty warning text is a claim of its own: nothing at all may be written.
    if (*c.warning)
      EXPECT_THAT(err, HasSubstr(c.warning)) << c.fmt << " " << c.x;
    else
      EXPECT_EQ(err, "") << c.fmt << " " << c.x;
  }
}

// The width counts the digit places before the point, and a sign comes on top: "F5.2" puts four
// blanks before 3.14. With "-" or "+" a sign column is kept for every value, so "F-5.2" writes
// five blanks before 3.14 and lines up with -3.14 from "F5.2". "*" drops trailing zeros but keeps
// the point, so 2 becomes "2.".
TEST_F(NumberText, RealFormatLanguage) {
  // E takes exponents in steps of three (12.346E3), S has one digit before the point (1.235E4). In
  // E with a width, the number after the point counts significant digits: "E0.3" gives 1.23E3,
  // 12.3E3 and 123.E3. The digits after "e" set the exponent's length, so "E.3e2" writes E09. In F
  // the "e" fixes the exponent itself. A lower-case format letter writes \cdot 10^{3} for E3 and
  // pads with \9 in place of blanks.
  check_real_cases({
      {"F.2", 3.14159, "3.14", ""},
      {"F5.2", 3.14159, "    3.14", ""},
      {"F5.2", -3.14159, "    -3.14", ""},
      {"F-5.2", 3.14159, "     3.14", ""},
      {"F+5.2", 3.14159, "    +3.14", ""},
      {"F+5.2", 0, "     0.00", ""},
      {"F0.2", 0.25, ".25", ""},
      {"F0.2", -0.25, "-.25", ""},
      {"F0.2", 1.5, "1.50", "Field width too small for '1.50'!"},
      {"F.2", -0.001, "0.00", ""},
      {"F*3", 2.5, "2.5", ""},
      {"F*3", 2, "2.", ""},
      {"F", 3.7, "4", ""},
      {"F5", 3.7, "    4", ""},
      {"F.2e3", 12345.678, "12.35E3", ""},
      {"f.2e+3", 12345.678, "12.35\\cdot 10^{+3}", ""},
      {"E.3", 1234.5678, "1.235E3", ""},
      {"E.3", 12345.678, "12.346E3", ""},
      {"E.3", 0.00123, "1.230E-3", ""},
      {"E.3", 0, "0.000E0", ""},
      {"S.3", 12345.678, "1.235E4", ""},
      {"S*6", 1234.5678, "1.234568E3", ""},
      {"E", 1234.5678, "1E3", ""},
      {"E5.2", 1234.5678, "    1.23E3", ""},
      {"E0.3", 1234.5678, "1.23E3", ""},
      {"E0.3", 12345.678, "12.3E3", ""},
      {"E0.3", 123456.7, "123.E3", ""},
      {"E0.3", 999.96, "1.00E3", ""},
      {"E0.3", -0.00123, "-1.23E-3", ""},
      {"E2.3", 1234.5678, "  1.23E3", ""},
      {"E2.3", 123456.7, "  123.E3", ""},
      {"E0.2", 123, "123.E0", "Not enough room for significant digits!"},
      {"E.3e2", 1e10, "10.000E09", ""},
      {"E.1e1", 1.5e15, "1.5E15", "Width of exponent field too small!"},
      {"S.2e+3", 1e-10, "1.00E-010", ""},
      {"e.3", 12345.678, "12.346\\cdot 10^{3}", ""},
      {"f5.2", 3.14159, "\\9\\9\\9\\93.14", ""},
  });
}

// Further cases of the language: rounding carries, the formats the other packages pass, the
// exponent digit count, ties.
TEST_F(NumberText, RealFormatDetails) {
  // Rounding comes before the final choice of exponent and decimals. With "E.2", 99.996 becomes
  // 100.00 and may keep exponent 0, while 999.96 with "E.1" becomes 1000.0 and has to move on to
  // 1.0E3. With "E0.3", 99.96 rounds to 100, and one decimal goes so that three significant digits
  // remain.
  check_real_cases({
      {"E.1", 999.96, "1.0E3", ""},                // rounding carries into the next power
      {"E.2", 99.996, "100.00E0", ""},             // ... or into a third digit before the point
      {"E0.3", 99.96, "100.E0", ""},               // significant digits: the extra digit goes
      {"E0.4", 9.99996, "10.00E0", ""},
      {"E0.4", 999.996, "1.000E3", ""},
      {"E0.1", 999.6, "1.E3", ""},
      {"E0*10", 1234.5, "1.2345E3", ""},
      {"E0*10", 0.5, "500.E-3", ""},
      {"E1.6e+", 1500, " 1.50000E+3", ""},         // "+" without digits: at least one digit
      {"E+0.4", 0.25, "+250.0E-3", ""},
      {"E.3e0", 1234.5678, "1.235E3", "Width of exponent field too small!"},
      {"S*6", 1.0, "1.E0", ""},
      {"S*4", 0.7, "7.E-1", ""},
      {"S-.2", 5, " 5.00E0", ""},
      {"F*6", 0, "0.", ""},
      {"F*6", 0.2834645669, "0.283465", ""},
      {"F5*3", 2.5, "    2.5", ""},               // the point keeps its column
      {"F.2", 0.125, "0.12", ""},                  // exact binary ties round to even
      {"F.2", 0.375, "0.38", ""},
      {"F.2", 2.675, "2.67", ""},                  // 2.675 lies below the tie in binary
      {"F", 2.5, "2", ""},
      {"E.2", 1e23, "100.00E21", ""},              // the nearest double lies below 1e23
      {"S.3", 1e23, "1.000E23", ""},
      {"E.3", 1e-300, "1.000E-300", ""},
  });
}

// An exact zero, or a value so small that it counts as one, gets a blank in the sign column even
// with "+". A small value that merely rounds to 0.00 keeps its sign with "+" (-0.004 gives
// "-0.00") but loses a minus with "-". The border lies between 2.2250738585072014e-307, written as
// zero, and 2.3e-307, written with its digits.
TEST_F(NumberText, SignOfZeroAndTinyValues) {
  check_real_cases({
      {"F.2", -0.0, "0.00", ""},
      {"F+.2", -0.0, " 0.00", ""},
      {"F+.2", 1e-308, " 0.00", ""},
      {"F-.2", -0.001, " 0.00", ""},               // no non-zero digit: the minus goes
      {"F+.2", -0.004, "-0.00", ""},
      {"F+.2", 0.001, "+0.00", ""},
      {"E+.2", -1e-308, " 0.00E0", ""},            // counted as zero: written as zero
      {"E.2", -2.2250738585072014e-307, "0.00E0", ""},
      {"S.2", -2.3e-307, "-2.30E-307", ""},
      {"S0.3", 0, ".000E0", ""},
      {"E0.3", 0, "0.00E0", ""},
  });
}

TEST_F(NumberText, SignificantDigitsKeepExponentColumn) {
  const double values[] = {1234.5678, 12345.678, 123456.7, 999.96, 99.96, 9.9996, -0.00123, -0.5, 0, 7e-12};
  std::size_t column = std::string::npos;
  for (double v : values) {
    CaptureStderr();
    std::string s = qvutil::r2c(v, "E-2.3");
    EXPECT_EQ(GetCapturedStderr(), "") << v;
    // The first value sets the column that the others must match; npos marks that none has been
    // set yet.
    if (column == std::string::npos) column = s.find('E');
    EXPECT_EQ(s.find('E'), column) << "'" << rtrim(s) << "' for " << v;
  }
}

// A request for no digits is raised to one after the warning: 1234.5 comes out as "1.E3".
TEST_F(NumberText, SignificantDigitsBelowOne) {
  CaptureStderr();
  std::string s = qvutil::r2c(1234.5, "E0.0");
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("Requested number of significant digits should be > 0 !"));
  EXPECT_EQ(rtrim(s), "1.E3");
}

// Real formats are cut to 12 characters before they are read. Eight x and "F5.2" fill them, so the
// final 3 is lost and two decimals remain, not 23. In the second format the blanks push "e3" past
// the cut, which leaves plain fixed-point notation.
TEST_F(NumberText, FormatIsCutAndTextBeforeTheLetterIgnored) {
  EXPECT_EQ(rtrim(qvutil::r2c(3.14159, "xxxxxxxxF5.23")), "    3.14");
  EXPECT_EQ(rtrim(qvutil::r2c(12345.678, "F.2         e3")), "12345.68");
  EXPECT_EQ(rtrim(qvutil::r2c(3.14159, "xxF.2")), "3.14");
  EXPECT_EQ(rtrim(qvutil::r2c(1234.5678, "abcE.3")), "1.235E3");
  // Integers: cut to 8 characters first, then the leading blanks go.
  EXPECT_EQ(rtrim(qvutil::i2c(7, "     I5.3")), "    7");
  // This format fits into 8 characters, so its digit count holds and gives " 07". In the one
  // above, the 3 is the ninth character and falls away, so no leading zeros appear.
  EXPECT_EQ(rtrim(qvutil::i2c(7, "  I3.2")), " 07");
}

// The calls build on each other and cannot be reordered: each one without a format shows the
// default saved by an earlier one.
TEST_F(NumberText, SavedDefaults) {
  EXPECT_EQ(rtrim(qvutil::r2c(3.14159)), "3.14");
  EXPECT_EQ(rtrim(qvutil::r2c(3.14159, "F.3", "E.1")), "3.142");  // fmt now, deffmt from then on
  EXPECT_EQ(rtrim(qvutil::r2c(1234.5)), "1.2E3");
  EXPECT_EQ(rtrim(qvutil::i2c(42, "I4", "I+")), "  42");
  EXPECT_EQ(rtrim(qvutil::i2c(42)), "+42");

  // The generic forms keep their own defaults and leave those of r2c and i2c alone.
  EXPECT_EQ(rtrim(qvutil::n2c(2.5)), "2.50");
  EXPECT_EQ(rtrim(qvutil::n2c(2.5, std::nullopt, "S.1")), "2.5E0");
  EXPECT_EQ(rtrim(qvutil::n2c(2.5)), "2.5E0");
  EXPECT_EQ(rtrim(qvutil::r2c(2.5)), "2.5E0");  // still the E.1 set above
  // n2c keeps one default for integers and another for reals: the S.1 saved above does not reach
  // this call.
  EXPECT_EQ(rtrim(qvutil::n2c(7, std::nullopt, "I3")), "  7");
  EXPECT_EQ(rtrim(qvutil::n2c(7)), "  7");
  EXPECT_EQ(rtrim(qvutil::i2c(7)), "+7");
}

// An empty or blank default format is valid input and kept blank; the call's own format is
// used as usual.
TEST_F(NumberText, BlankDefaultFormatsAreKeptBlank) {
  // Each call has a valid format of its own, so the blank default is only stored and must not
  // raise a complaint yet.
  for (const char* blank : {"", "   "}) {
    EXPECT_EQ(rtrim(qvutil::r2c(1.5, "F.1", blank)), "1.5") << "'" << blank << "'";
    EXPECT_EQ(rtrim(qvutil::r2ch(1.5, "F.1", blank)), "1.5") << "'" << blank << "'";
    EXPECT_EQ(rtrim(qvutil::i2c(7, "I2", blank)), " 7") << "'" << blank << "'";
    EXPECT_EQ(rtrim(qvutil::i2ch(7, "I2", blank)), " 7") << "'" << blank << "'";
  }
  CaptureStderr();
  // The default in use is the three blanks from the last round of the loop; the message shows it
  // trimmed, as ''. For reals the same situation is fatal, see the death test below.
  EXPECT_EQ(rtrim(qvutil::i2c(7)), "7");  // the blank default names no I: a warning, the digits as they are
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("Illegal format ''!  Format for integers required."));
}

// Each format is too narrow for its number, because only a warning makes the trace names visible.
// The lambdas capture nothing and so convert to plain function pointers.
TEST_F(NumberText, TraceNamesInMessages) {
  struct Case {
    std::string (*convert)();
    const char* header;
  };
  const Case cases[] = {
      {[] { return qvutil::r2c(1.5, "F0.2"); }, "WARNING from R2C:"},
      {[] { return qvutil::r2ch(1.5, "F0.2"); }, "WARNING from R2C called by N2C:"},
      {[] { return qvutil::i2c(12345, "I3"); }, "WARNING from I2C:"},
      {[] { return qvutil::i2ch(12345, "I3"); }, "WARNING from I2C called by N2C:"},
  };
  for (const auto& c : cases) {
    CaptureStderr();
    c.convert();
    EXPECT_THAT(GetCapturedStderr(), HasSubstr(c.header));
    // The names must be off the trace again after a conversion that warned, or later headers would
    // list them as callers.
    EXPECT_EQ(qvutil::trace_depth(), 0) << c.header;
  }
}

// One padding place takes two characters in the lower-case form. Width 40 with a one-digit number
// needs 39 places, or 78 characters, so the first 64 are all padding and the number is lost. Width
// 10 needs 9 places: 18 characters, then the 5 of "+3.14", then blanks up to 64.
TEST_F(NumberText, LowerCasePaddingIsCutAt64) {
  EXPECT_EQ(qvutil::r2c(3.14, "f40.2"), repeat("\\9", 32));
  EXPECT_EQ(qvutil::i2c(1, "i40"), repeat("\\9", 32));
  EXPECT_EQ(qvutil::r2c(3.14, "f+10.2"), repeat("\\9", 9) + "+3.14" + std::string(64 - 18 - 5, ' '));
}

// Width, digit count and letter case have no effect on these values, and no warning is given.
TEST_F(NumberText, NonFiniteValues) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* fmt : {"F.2", "E0.3", "S*6", "f5.2"}) {
    CaptureStderr();
    EXPECT_EQ(rtrim(qvutil::r2c(std::nan(""), fmt)), "NaN") << fmt;
    EXPECT_EQ(rtrim(qvutil::r2c(inf, fmt)), "Inf") << fmt;
    EXPECT_EQ(rtrim(qvutil::r2c(-inf, fmt)), "-Inf") << fmt;
    EXPECT_EQ(GetCapturedStderr(), "") << fmt;
  }
}

TEST_F(NumberText, LargeFixedPointValuesUpTo64Characters) {
  // The double nearest 1e60 has 60 digits: 63 characters with the decimals.
  std::string s = qvutil::r2c(1e60);
  EXPECT_EQ(rtrim(s).size(), 63u);
  EXPECT_EQ(s.substr(0, 20), "99999999999999994938");
  EXPECT_EQ(rtrim(qvutil::r2c(-1e59)).size(), 63u);
}

// Each bad field is followed by a good call, which shows that the status is set anew each time and
// does not stay at the earlier failure. The readable rest of the format still counts: "Fx.2" keeps
// its two decimals.
TEST_F(NumberText, MalformedFieldsAreReportedInStatus) {
  EXPECT_EQ(rtrim(qvutil::r2c(3.14159, "Fx.2")), "3.14");  // the width field is not read
  EXPECT_NE(qvutil::rc, 0);
  EXPECT_EQ(rtrim(qvutil::r2c(3.14159, "F.2")), "3.14");
  EXPECT_EQ(qvutil::rc, 0);
  EXPECT_EQ(rtrim(qvutil::i2c(42, "Ia")), "42");
  EXPECT_NE(qvutil::rc, 0);
  EXPECT_EQ(rtrim(qvutil::i2c(42, "I")), "42");
  EXPECT_EQ(qvutil::rc, 0);

  // A width beyond any integer is clamped: the number is pushed out of the 64 characters.
  std::string wide = qvutil::r2c(3.14159, "F99999999999.2");
  EXPECT_EQ(wide, std::string(64, ' '));
  EXPECT_NE(qvutil::rc, 0);
}

// The expected text is a std::string here because some cases build theirs from 62 blanks.
struct IntCase {
  const char* fmt;
  int n;
  std::string want;
  const char* warning;
};

// The width is for the digits, with the sign on top: "I5" puts three blanks before -42. Width 70
// is lowered to 63, hence 62 blanks before a single digit, and "I3.5" is lowered to three digits.
// An unknown letter is only a warning for integers: the 5 in "X5" is still used as a width.
// INT_MIN is included because its positive counterpart does not fit into an int.
TEST_F(NumberText, IntegerFormatLanguage) {
  const IntCase cases[] = {
      {"I", 42, "42", ""},
      {"I5", 42, "   42", ""},
      {"I5", -42, "   -42", ""},
      {"I-5", 42, "    42", ""},
      {"I+5", 42, "   +42", ""},
      {"I+", 0, "+0", ""},
      {"I3.2", 7, " 07", ""},
      {"I5.3", -7, "  -007", ""},
      {"I3", 12345, "12345", "Field width too small!"},
      {"i5", 42, "\\9\\9\\942", ""},
      {"I70", 1, std::string(62, ' ') + "1", "Requested field width too big!"},
      {"I99999999", 5, std::string(62, ' ') + "5", "Requested field width too big!"},
      {"I3.5", 7, "007", "Number of digits larger than field width!"},
      {"X5", 42, "\\9\\9\\942", "Illegal format 'X5'!  Format for integers required."},
      {"I.3", 7, "7", ""},  // a digit count without a width is ignored
      {"I", INT_MIN, "-2147483648", ""},
      {"I12", INT_MIN, "  -2147483648", ""},
      {"I+", INT_MAX, "+2147483647", ""},
  };
  for (const auto& c : cases) {
    CaptureStderr();
    std::string got = qvutil::i2c(c.n, c.fmt);
    std::string err = GetCapturedStderr();
    EXPECT_EQ(got.size(), 64u) << c.fmt << " " << c.n;
    EXPECT_EQ(rtrim(got), c.want) << c.fmt << " " << c.n;
    if (*c.warning)
      EXPECT_THAT(err, HasSubstr(c.warning)) << c.fmt << " " << c.n;
    else
      EXPECT_EQ(err, "") << c.fmt << " " << c.n;
  }
}

// The text is matched as a regular expression. Fixed-point notation ends at 63 characters: 1e60 is
// still accepted in the test above, while -1e60 needs a sign as well and is fatal.
TEST(NumberTextDeathTest, FatalFormats) {
  struct Case {
    double x;
    const char* fmt;
    const char* text;
  };
  const Case cases[] = {
      {1.0, "x.2", "Illegal format 'x.2'!  Format for reals required."},
      {1.0, "", "Illegal format ''!  Format for reals required."},
      {1e61, "F.2", "Too many digits for fixed-point notation!"},
      {-1e60, "F.2", "Too many digits for fixed-point notation!"},
      {1.0, "F.200", "Too many digits for fixed-point notation!"},
      {1e306, "F.2e-3", "Too many digits for fixed-point notation!"},
      {1.0, "F.2e-999", "Too many digits for fixed-point notation!"},
      {1.0, "E.70", "Too many digits!"},
      {1.0, "E0.70", "Too many digits!"},
      {1.0, "S.2e70", "Too many digits!"},
      {1.0, "S.2e99999999", "Too many digits!"},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(qvutil::r2c(c.x, c.fmt), testing::ExitedWithCode(3), c.text) << c.fmt << " " << c.x;
  // An illegal saved default is fatal when it is used.
  EXPECT_EXIT(
      {
        qvutil::r2c(1.0, "F.2", "q");
        qvutil::r2c(1.0);
      },
      testing::ExitedWithCode(3), "Illegal format 'q'!  Format for reals required.");
  // Both calls run in a child process, so the blank default is not left behind for other tests.
  EXPECT_EXIT(
      {
        qvutil::r2c(1.0, "F.2", "  ");
        qvutil::r2c(1.0);
      },
      testing::ExitedWithCode(3), "Illegal format ''!  Format for reals required.");
}

// Only ASCII letters change case; the bytes of a UTF-8 umlaut pass through as they are, since
// changing one alone would break the character. trim_right leaves leading blanks, and pad_to cuts
// a text that is longer than the requested length.
TEST(TextHelpers, CaseAndPadding) {
  EXPECT_EQ(qvutil::c2u("abc XYZ 09_z\xc3\xa4"), "ABC XYZ 09_Z\xc3\xa4");
  EXPECT_EQ(qvutil::c2l("ABC xyz 09_Z\xc3\x84"), "abc xyz 09_z\xc3\x84");
  EXPECT_EQ(qvutil::trim_right("  a b  "), "  a b");
  EXPECT_EQ(qvutil::trim_right("   "), "");
  EXPECT_EQ(qvutil::pad_to("abc", 5), "abc  ");
  EXPECT_EQ(qvutil::pad_to("abcdef", 4), "abcd");
}

}  // namespace
