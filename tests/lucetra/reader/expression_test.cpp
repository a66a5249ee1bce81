// Expressions of component-data values: the evaluators and the token check,
// with bound names from a small table.
#include "lucetra/reader/detail/expression.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "lucetra/reader/detail/location.hpp"

namespace {

using namespace lucetra::detail;

// Reals and integers live in separate tables, as the two evaluators ask for them through separate
// calls. An empty optional is how a name is reported as unknown, and the evaluators turn it into
// the undefined_name fault.
class TableNames final : public NameLookup {
 public:
  // The transparent comparison lets find take the string_view as it is, without building a
  // std::string for each lookup.
  std::map<std::string, double, std::less<>> reals;
  std::map<std::string, std::int32_t, std::less<>> integers;
  std::optional<double> real(std::string_view key) const override {
    const auto it = reals.find(key);
    if (it == reals.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::int32_t> integer(std::string_view key) const override {
    const auto it = integers.find(key);
    if (it == integers.end()) return std::nullopt;
    return it->second;
  }
};

// The expected values below rest on these bindings, for example x/(a+b)+c = 12/5 + 5 = 7.4. The
// name e_ begins with an exponent letter and must still be read as a name.
TableNames bound() {
  TableNames t;
  t.reals = {{"a", 2}, {"b", 3}, {"c", 5}, {"x", 12}, {"rr", 0.5}, {"e_", 7}};
  t.integers = {{"n", 4}, {"k", -3}};
  return t;
}

const std::string loc = location_text(SourceKind::file, 7, file_description("a.lqd"));

// Differs from usual arithmetic in several places. A leading sign belongs to its operand, so -2**2
// is 4, and powers run from left to right, so 2**3**2 is 8**2 = 64. In a run of operators the last
// one counts: 2*-3 is 2 - 3 = -1.
TEST(Expression, RealValues) {
  const TableNames names = bound();
  const ExpressionContext ctx{names};
  struct Case { const char* what; const char* text; double want; std::size_t stop; };
  // Sums are formed from the last term back, each term keeping its sign. In 1-1e16+1e16 the large
  // terms cancel first and leave 1; from left to right the 1 would be lost in rounding and the
  // result would be 0. 10-2-3 is still 5.
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"blank", "   ", 0, 3},
      {"trailing operator ignored", "3+", 3, 2},
      {"group divides", "x/(a+b)+c", 7.4, 9},
      {"product binds", "(a)+b*c", 17, 7},
      {"blanks around minus", "a - b", -1, 5},
      {"minus a power", "a-b**2", -7, 6},
      {"leading sign belongs to the operand", "-2**2", 4, 5},
      {"product then power", "2*3**2", 36, 6},
      {"power from left to right", "2**3**2", 64, 7},
      {"last operator of a run counts", "2*-3", -1, 4},
      {"run of signs", "+-3", -3, 3},
      {"run ending in plus", "-+3", 3, 3},
      {"operator before star is power", "2-*3", 8, 4},
      {"power then star", "2***3", 6, 5},
      {"negative exponent in a group", "2**(0-1)", 0.5, 8},
      {"unclosed group ends with the text", "(1+2", 3, 4},
      {"unmatched bracket ends the value", "1)+5", 1, 2},
      {"stops at a comma", "5,", 5, 1},
      {"stops before a phase", "0.5<90", 0.5, 3},
      {"name stops before a phase", "rr<90", 0.5, 2},
      {"exponent with sign", "1e+5", 100000, 4},
      {"d exponent", "2.5d-3", 0.0025, 6},
      {"leading point", ".5", 0.5, 2},
      {"trailing point", "5.", 5, 2},
      {"star first takes zero", "*3", 0, 2},
      {"sum formed from the last term", "1-1e16+1e16", 1, 11},
      {"three terms", "10-2-3", 5, 6},
      {"signed group", "-(2)**2", 4, 7},
      {"nested groups", "((2))*(3+4)", 14, 11},
      {"divisor just above the limit", "3e-15/3e-15", 1, 11},
      {"stops at a label", "4 # x", 4, 2},
      {"name with underscore", "e_*2", 14, 4},
  };
  for (const auto& c : cases) {
    const auto r = get_rval(c.text, ctx);
    ASSERT_TRUE(r.ok()) << c.what << ": " << c.text;
    EXPECT_DOUBLE_EQ(r.value, c.want) << c.what << ": " << c.text;
    // The stop is the index of the comma, "<" or "#" that ended the value, or the text length if
    // nothing did. An unmatched closing bracket is consumed, so "1)+5" stops at 2, behind the
    // bracket.
    EXPECT_EQ(r.stop, c.stop) << c.what << ": " << c.text;
    EXPECT_EQ(r.conversion_status, 0) << c.what;
  }
}

// Each division truncates at once, so 7/2*2 is 3*2 = 6. A negative power needs a group, because in
// 2**-1 the minus replaces the power and gives 2 - 1 = 1. In a group it is the truncated
// reciprocal: 2**(0-1) is 0, and only the bases 1 and -1 keep a value other than 0.
TEST(Expression, IntegerValues) {
  const TableNames names = bound();
  const ExpressionContext ctx{names};
  struct Case { const char* what; const char* text; std::int32_t want; };
  // Overflow wraps modulo 2^32 and is no fault. (0-3)**21 is -10460353203, and adding 2 *
  // 4294967296 gives -1870418611. The most negative value over -1 needs care, since that quotient
  // does not fit and the plain C++ division is undefined.
  const Case cases[] = {
      {"truncates toward zero", "-7/2", -3},
      {"minus replaces the power", "2**-1", 1},
      {"negative power of two", "2**(0-1)", 0},
      {"left to right", "7/2*2", 6},
      {"power from left to right", "2**3**2", 64},
      {"leading sign", "-2**2", 4},
      {"minus one to an odd negative power", "(0-1)**(0-3)", -1},
      {"one to a negative power", "1**(0-5)", 1},
      {"zero power", "0**0", 1},
      {"bound names", "n*k", -12},
      {"wraps on overflow", "2147483647+1", INT_MIN},
      {"product wraps", "65536*65536", 0},
      {"most negative over minus one", "(0-2147483647-1)/(0-1)", INT_MIN},
      {"power wraps", "2**31", INT_MIN},
      {"large power wraps", "3**40", 689956897},
      {"odd negative base", "(0-3)**21", -1870418611},
      {"huge exponent is quick", "2**2000000000", 0},
      {"stops at a comma", "12,3", 12},
  };
  for (const auto& c : cases) {
    const auto r = get_ival(c.text, ctx);
    ASSERT_TRUE(r.ok()) << c.what << ": " << c.text;
    EXPECT_EQ(r.value, c.want) << c.what << ": " << c.text;
  }
}

// The conversion status stands apart from the fault: it tells that a number was malformed or out
// of range. Integers are held to 32 bits, so 2147483647 is the last one to pass.
TEST(Expression, ConversionStatus) {
  const TableNames names = bound();
  const ExpressionContext ctx{names};
  EXPECT_GT(get_rval("1.2.3", ctx).conversion_status, 0);
  EXPECT_GT(get_rval("1.2.3+4", ctx).conversion_status, 0);  // a later number does not clear it
  EXPECT_GT(get_rval("1e400", ctx).conversion_status, 0);
  EXPECT_GT(get_ival("99999999999", ctx).conversion_status, 0);
  EXPECT_EQ(get_ival("2147483647", ctx).conversion_status, 0);
}

// A value that is not finite is refused like a number out of range (the
// literal 1e999), on every path: the general evaluator and the short forms,
// which a leading "+" bypasses. A finite result of the largest size passes.
TEST(Expression, ValuesThatAreNotFiniteAreRefused) {
  TableNames names = bound();
  // The two bindings differ on purpose: huge is finite and fails only once it is multiplied, while
  // infinite has to be refused although no arithmetic is done on it.
  names.reals["huge"] = 1e308;
  names.reals["infinite"] = std::numeric_limits<double>::infinity();
  const ExpressionContext ctx{names};
  struct Case {
    const char* what;
    const char* text;
  };
  // Both kinds of non-finite result are covered. Most rows overflow to infinity, while the
  // difference of infinities and the root of a negative number give NaN, which a comparison with
  // the largest double alone would not catch.
  const Case refused[] = {
      {"product overflows", "-1e308*10"},
      {"difference of infinities", "1e300*1e300-1e300*1e300"},
      {"sum overflows", "1e308+1e308"},
      {"quotient overflows", "1e300/1e-10"},
      {"power overflows", "2**2000"},
      {"power of a negative base", "(0-1)**0.5"},
      {"in a group", "(1e308*10)"},
      {"before a phase", "1e308*10<90"},
      {"bound value times a number", "huge*10"},
      {"bound infinity", "infinite"},
  };
  for (const Case& c : refused) {
    // For a text that begins with a minus this makes "+-", a run of signs in which the last one
    // counts, so the value stays negative.
    std::string general = "+";  // past the short forms
    general += c.text;
    for (const std::string& t : {std::string(c.text), general}) {
      const auto r = get_rval(t, ctx);
      // The refusal shows only in the conversion status. ok() stays true and the value is set to
      // 0, so a caller that looks at the fault alone would go on with 0.
      EXPECT_TRUE(r.ok()) << c.what << ": " << t;
      EXPECT_EQ(r.conversion_status, 1) << c.what << ": " << t;
      EXPECT_EQ(r.value, 0.0) << c.what << ": " << t;
    }
  }
  // As literals out of range are (their value is left unspecified).
  for (const char* t : {"1e999", "1.e999999999999-3", "-1e999*0"})
    EXPECT_EQ(get_rval(t, ctx).conversion_status, 1) << t;
  // The other side of the limit: 1.5e308 is still below the largest double, about 1.798e308, and
  // the second text is that largest value itself, negated.
  for (const char* t : {"1e308*1.5", "-1.7976931348623157e308", "huge", "1e300*1e8"}) {
    const auto r = get_rval(t, ctx);
    EXPECT_EQ(r.conversion_status, 0) << t;
    EXPECT_TRUE(std::isfinite(r.value)) << t;
  }
  // The exact scanner leaves long exponents to the general conversion before it sums their digits.
  for (const char* t : {"1.e999999999999-3", "1e9999999999", "1e0001", "5d99999999999999999999"}) {
    // On a refusal pos has to stay where it was, since the general conversion then starts from the
    // same place.
    std::size_t pos = 0;
    double v = 0;
    EXPECT_FALSE(exact_decimal(t, pos, v)) << t;
    EXPECT_EQ(pos, 0u) << t;
  }
  std::size_t pos = 0;
  double v = 0;
  // Three exponent digits are still taken, leading zeros included, whereas the four of 1e0001
  // above are refused although its value is only 10.
  EXPECT_TRUE(exact_decimal("1e005", pos, v));
  EXPECT_EQ(v, 1e5);
  EXPECT_EQ(pos, 5u);
}

// Numbers take the quick conversion where it is exact and the general one
// elsewhere; both must give the bits the general conversion gives.
TEST(Expression, NumbersConvertAsTheGeneralConversion) {
  const TableNames names = bound();
  const ExpressionContext ctx{names};
  // Chosen around the limits of exact conversion. 9007199254740991 is 2^53 - 1, and 2^53 + 1 has
  // no double of its own. 10^22 is the largest power of ten that a double holds exactly, hence the
  // exponents 22 and 23. The list also has the smallest and the largest double and the d
  // exponents.
  std::vector<std::string> texts = {"0", "0.", ".5", "1.e-3", "12.7", "0.99", "2.5e22", "2.5e23", "1e-22",
                                    "1e-23", "9007199254740991", "9007199254740993", "123456789012345678901",
                                    "0.000000000000000000000000001", "4.9e-324", "1.7976931348623157e308",
                                    "3.14159265358979323846", "1e0005", "7d2", "7D-2", "0.1e+1"};
  // The fixed seed gives the same texts in each run, so a failure can be repeated. It must not be
  // 0, because xorshift never leaves that state.
  std::uint64_t x = 88172645463325252ULL;  // xorshift: many short decimals with every exponent near the edge
  for (int i = 0; i < 2000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const std::string digits = std::to_string(x % 100000000);
    // The point falls before one of the digits, never after the last. At 0 the text begins with
    // the point.
    const std::size_t point = x % digits.size();
    std::string t = digits.substr(0, point);
    t += '.';
    t += digits.substr(point);
    t += 'e';
    // Gives exponents from -30 to 30. The cast has to come before the subtraction: in unsigned
    // arithmetic a remainder below 30 would wrap to a huge number.
    t += std::to_string(static_cast<int>((x >> 40) % 61) - 30);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    // from_chars knows no d exponent, so the reference value is read from a copy with e in its
    // place. The evaluator still gets the text as written.
    std::string e = t;
    for (char& c : e)
      if (c == 'd' || c == 'D') c = 'e';
    double want = 0;
    std::from_chars(e.data(), e.data() + e.size(), want);
    const auto r = get_rval(t, ctx);
    ASSERT_EQ(r.conversion_status, 0) << t;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.value), std::bit_cast<std::uint64_t>(want)) << t;
    std::size_t pos = 0;
    // The exact scanner may decline a text, and then there is nothing to compare. If it accepts,
    // it must give the same bits and use up the whole text.
    if (double exact = 0; exact_decimal(t, pos, exact)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(exact), std::bit_cast<std::uint64_t>(want)) << t;
      EXPECT_EQ(pos, t.size()) << t;
    }
    // Surrounds the number with a blank and a sign in front and a blank and a comma behind, so the
    // stop is the index of the comma, t.size() + 3. Comparing bits also checks that a negated zero
    // comes out as -0.0, which == would not tell from 0.0.
    const auto negated = get_rval(" -" + t + " ,", ctx);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(negated.value), std::bit_cast<std::uint64_t>(-want)) << t;
    EXPECT_EQ(negated.stop, t.size() + 3) << t;
  }
  // Texts the exact scanner leaves to the general conversion.
  for (const char* t : {"(3)", "1.2.3", "1e400", "1ex5", "a", "- *2", "9007199254740993", "1e23"}) {
    std::size_t pos = 0;
    double v = 0;
    EXPECT_FALSE(exact_decimal(t, pos, v)) << t;
    EXPECT_EQ(pos, 0u) << t;
  }
  // It reads the number alone: the evaluator reads what follows.
  for (const auto& [t, value, end] : {std::tuple{"1.5*2", 1.5, 3u}, std::tuple{"12.5<90", 12.5, 4u}}) {
    std::size_t pos = 0;
    double v = 0;
    EXPECT_TRUE(exact_decimal(t, pos, v)) << t;
    EXPECT_EQ(v, value) << t;
    EXPECT_EQ(pos, end) << t;
  }
}

// "a op b" and "(a op b) op c" take a short way; a leading "+" changes nothing
// in the evaluation but sends the text the general way, so the two must agree
// bit for bit, faults and stops included.
TEST(Expression, ShortFormsAgreeWithTheGeneralEvaluation) {
  const TableNames names = bound();
  const ExpressionContext ctx{names};
  // Besides plain sums and products these hold texts that nearly fit a short form: a stray
  // bracket, a missing operator, a phase mark, a power, a run of operators, a bound name, a
  // malformed number and divisors close to zero.
  std::vector<std::string> texts = {"1.5*2", "10.+2.", "(90-15)/2", "0.1+0.2", "1-1", "3/1e-15", "3/2e-15",
                                    "(1+2)*3", "(1/3)-0.1", " 7 / 0.", "2 * 3 ,", "1+2<90", "(2-3)+4 #",
                                    "1+2)", "1+2 3", "(1+2)", "2**3", "1*-2", "1.2.3+1", "1e2+1", "2-x"};
  const char ops[] = "+-*/";
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  // The state is captured by reference, so each call moves the one sequence on, and number() below
  // draws from it too.
  const auto next = [&] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  const auto number = [&] {
    std::string d = std::to_string(next() % 1000000);
    // The remainder is taken of size + 1, so the point may also stand behind the last digit. Both
    // ".123" and "123." occur.
    const std::size_t point = next() % (d.size() + 1);
    return d.substr(0, point) + "." + d.substr(point);
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string a = number(), b = number(), c = number();
    const char p = ops[next() % 4], q = ops[next() % 4];
    // Odd rounds give "a op b", even rounds "(a op b) op c". A random divisor may be zero; both
    // ways must then report the same fault.
    texts.push_back(i % 2 ? a + p + b : "(" + a + p + b + ")" + q + c);
  }
  for (const std::string& t : texts) {
    const auto quick = get_rval(t, ctx);
    const auto general = get_rval("+" + t, ctx);
    EXPECT_EQ(quick.fault, general.fault) << t;
    // Values are compared after a fault as well, so the short way must leave the same value behind
    // as the general one.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick.value), std::bit_cast<std::uint64_t>(general.value)) << t;
    if (general.ok()) {  // a fault leaves no stop
      // The added "+" moves each character one place to the right, and so the stop.
      EXPECT_EQ(quick.stop + 1, general.stop) << t;
    }
    EXPECT_EQ(quick.conversion_status, general.conversion_status) << t;
  }
  // Plain integers the same way.
  for (const char* t : {"0", " 12 ", "7,", "12 #", "2147483647", "2147483648", "99999999999", "5x", "3 4", "", "  "}) {
    // The list straddles the 32-bit limit: 2147483647 fits and 2147483648 does not. Past the
    // limit, value and status must still agree between the two ways.
    const auto quick = get_ival(t, ctx);
    const auto general = get_ival(std::string("+") + t, ctx);
    EXPECT_EQ(quick.fault, general.fault) << t;
    EXPECT_EQ(quick.value, general.value) << t;
    EXPECT_EQ(quick.conversion_status, general.conversion_status) << t;
    if (general.ok()) {
      EXPECT_EQ(quick.stop + 1, general.stop) << t;
    }
  }
}

// The expected fault also shows which check comes first. "1e" reads 1 and then the unbound name e,
// and reports the name; "2a" has a bound name, and only then is the missing operator reported. "<"
// ends a real value but is illegal in an integer, or becomes part of an integer's name.
TEST(Expression, FaultsAndMessages) {
  const TableNames names = bound();
  const ExpressionContext ctx{names};
  const ExpressionContext prefixed{names, "mirror_   "};
  const std::string found = "\\\\Found" + loc;
  struct Case { const char* what; bool real; const char* text; ExpressionFault fault; std::string message; };
  const Case cases[] = {
      {"illegal character", true, "2+$", ExpressionFault::illegal_character,
       "Occured on line 7 of input file 'a.lqd'.  Illegal character '$'?"},
      {"point in an integer", false, "1.5", ExpressionFault::illegal_character,
       "Occured on line 7 of input file 'a.lqd'.  Illegal character '.'?"},
      {"phase mark in an integer", false, "1<2", ExpressionFault::illegal_character,
       "Occured on line 7 of input file 'a.lqd'.  Illegal character '<'?"},
      {"undefined real", true, "q+1", ExpressionFault::undefined_name,
       "Undefined name 'q' for bound real variable!" + found},
      {"undefined integer", false, "m", ExpressionFault::undefined_name,
       "Undefined name 'm' for bound integer variable!" + found},
      {"phase mark belongs to an integer name", false, "n<", ExpressionFault::undefined_name,
       "Undefined name 'n<' for bound integer variable!" + found},
      {"exponent letter without digits is a name", true, "1e", ExpressionFault::undefined_name,
       "Undefined name 'e' for bound real variable!" + found},
      {"real divisor close to zero", true, "1/1e-15", ExpressionFault::denominator_close_to_zero,
       "Occured on line 7 of input file 'a.lqd'.  Denominator is close to zero!"},
      {"real divisor zero", true, "a/(b-b)", ExpressionFault::denominator_close_to_zero,
       "Occured on line 7 of input file 'a.lqd'.  Denominator is close to zero!"},
      {"integer divisor zero", false, "5/0", ExpressionFault::denominator_zero,
       "Occured on line 7 of input file 'a.lqd'.  Denominator is zero!"},
      {"zero to a negative power", false, "0**(0-1)", ExpressionFault::denominator_zero,
       "Occured on line 7 of input file 'a.lqd'.  Denominator is zero!"},
      {"two numbers", true, "2 3", ExpressionFault::operator_missing,
       "Operator missing on line 7 of input file 'a.lqd'!"},
      {"number and group", true, "2(3)", ExpressionFault::operator_missing,
       "Operator missing on line 7 of input file 'a.lqd'!"},
      {"number and bound name", true, "2a", ExpressionFault::operator_missing,
       "Operator missing on line 7 of input file 'a.lqd'!"},
  };
  for (const auto& c : cases) {
    std::string msg;
    // The two evaluators return different result types, so each branch takes out the fault and the
    // message by itself.
    ExpressionFault fault;
    if (c.real) {
      const auto r = get_rval(c.text, ctx);
      fault = r.fault;
      msg = expression_message(r, loc, "");
    } else {
      const auto r = get_ival(c.text, ctx);
      fault = r.fault;
      msg = expression_message(r, loc, "");
    }
    EXPECT_EQ(fault, c.fault) << c.what;
    EXPECT_EQ(msg, c.message) << c.what;
  }
  // The prefix stands in front of the name, without its trailing blanks.
  const auto r = get_rval("q", prefixed);
  EXPECT_EQ(expression_message(r, loc, prefixed.prefix),
            "Undefined name 'mirror_q' for bound real variable!" + found);
}

// At top level a longer name is cut to 32 characters before the lookup, so 40 times n finds the
// key of 32. Under a prefix nothing is cut: 10 + 22 = 32 characters match, while 10 + 25 = 35 are
// undefined even though their first 32 are a bound key.
TEST(Expression, BoundKeysOfAtMost32Characters) {
  TableNames names;
  const std::string name32(32, 'n');
  names.reals[name32] = 1.5;                              // top level: the first 32 characters
  names.reals["abcdefghij" + std::string(22, 'v')] = 2.5;  // 32 characters under a prefix
  const ExpressionContext top{names};
  const ExpressionContext inner{names, "abcdefghij"};
  EXPECT_DOUBLE_EQ(get_rval(name32 + "nnnnnnnn", top).value, 1.5);
  const auto longer = get_rval(std::string(25, 'v'), inner);  // 35 characters: no match
  EXPECT_EQ(longer.fault, ExpressionFault::undefined_name);
  // The fault carries the name as written, neither cut nor prefixed.
  EXPECT_EQ(longer.name, std::string(25, 'v'));
  EXPECT_DOUBLE_EQ(get_rval(std::string(22, 'v'), inner).value, 2.5);
}

// A power with a phase is read in two calls, the second starting one past the "<" at index 3. Its
// stop counts from the beginning of the text and not from the start position, hence 6.
TEST(Expression, StartPosition) {
  const NoNames none;
  const ExpressionContext ctx{none};
  const std::string v = "0.3<90";
  const auto power = get_rval(v, ctx);
  ASSERT_EQ(power.stop, 3u);
  const auto phase = get_rval(v, ctx, power.stop + 1);
  EXPECT_DOUBLE_EQ(phase.value, 90);
  EXPECT_EQ(phase.stop, v.size());
}

// A blank is accepted next to an operator, inside a bracket or at either end, but not between two
// operands, where a comma was probably left out: "5 r=1" fails. A group counts as an operand on
// both sides. Quoted text may hold blanks freely, even if the quote is never closed.
TEST(Expression, TokenCheck) {
  struct Case { const char* text; bool ok; };
  const Case cases[] = {
      {"a + b", true}, {"a +b", true}, {"a+ b", true}, {"(a+b )", true}, {"a+(b)", true},
      {"", true}, {"  5  ", true}, {"'rs s2 act'", true}, {"0.3 <90", true}, {"[1.5]", true},
      {"'open quote and more", true},
      {"a b", false}, {"a bc", false}, {"a (b)", false}, {"a+ b c", false}, {"5 r=1", false},
      {"(a) b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.text), c.ok) << "'" << c.text << "'";
  // The number in the message is the parameter's position on the line, supplied by the caller;
  // check itself only answers yes or no.
  EXPECT_EQ(check_message(4, loc), "Occured on line 7 of input file 'a.lqd' at parameter #4.  Missing comma?");
}

}  // namespace
