// The values of parsed parameters by key kind, with the key tables' checks.
#include "lucetra/reader/detail/values.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "lucetra/reader/detail/location.hpp"

namespace {

using namespace lucetra::detail;

// Fixed bindings for the expressions and actions under test, serving both as the name lookup and
// as the action lookup. A key that is not listed gives nullopt, which the evaluation reports as an
// undefined name or key, as with q and @zz further down.
class Bound final : public NameLookup, public ActionLookup {
 public:
  std::optional<double> real(std::string_view key) const override {
    // The bare and the prefixed name share one value, so a real result does not tell which of the
    // two was looked up; the action lookup below does.
    if (key == "rr" || key == "m_rr") return 0.25;
    return std::nullopt;
  }
  std::optional<std::int32_t> integer(std::string_view key) const override {
    if (key == "k") return 6;
    return std::nullopt;
  }
  std::optional<std::string> action(std::string_view key) const override {
    // The two keys answer differently on purpose: @a gives str when read without a prefix and r
    // under the prefix m_, so the text alone shows which key was asked for.
    if (key == "a") return std::string("str");
    if (key == "m_a") return std::string("r");
    return std::nullopt;
  }
};

const std::string loc = location_text(SourceKind::file, 9, file_description("t.lqd"));
// The tail of the messages that end with the place of the fault. The literal holds two backslashes
// before Found, and they are part of the expected text.
const std::string found = "\\\\Found" + loc;

// The value of the last parameter of a line.
ParamValue last_value(const char* text, const char* prefix = "", std::string* message = nullptr) {
  // The text must hold at least one parameter, since the last one is taken from the list. The line
  // itself must parse without a fault, so a fault seen by the tests comes from the evaluation of
  // the value.
  const ParsedLine l = parse_line(text);
  EXPECT_EQ(l.fault.reason, LineFault::none) << text;
  EXPECT_FALSE(l.params.empty()) << text;
  const Bound b;
  const ExpressionContext ctx{b, prefix};
  // b goes in twice: inside the context it resolves names in expressions, as the last argument it
  // resolves @ keys of actions.
  const ParamValue v = evaluate_param(l, l.params.back(), ctx, b);
  if (message) *message = value_fault_message(l, l.params.back(), v, loc, prefix);
  return v;
}

// The key before the equals sign, or the position in the line, decides how a value is read: rd=2*3
// is a real expression giving 6, m=k-1 an integer one giving 5 with k bound to 6.
TEST(Values, ByKind) {
  EXPECT_DOUBLE_EQ(last_value("c t, 0, 0, rd=2*3").real, 6);
  EXPECT_EQ(last_value("c t, 0, 0, m=k-1").integer, 5);
  // One parameter carries two numbers here: the part before < is the value 0.3, the part after it
  // the phase 90. Without a < the phase stays unset rather than 0, as the r=rr case shows.
  const ParamValue r = last_value("c t, 0., 0., 5., r1=0.3<90");
  EXPECT_DOUBLE_EQ(r.real, 0.3);
  ASSERT_TRUE(r.phase);
  EXPECT_DOUBLE_EQ(*r.phase, 90);
  EXPECT_FALSE(last_value("d t, 0, 0, 1, r=rr").phase);
  EXPECT_EQ(last_value("i dcpd.lqd").text, "dcpd.lqd");
  EXPECT_EQ(last_value("x pri='rs s2 act'").text, "rs s2 act");
  // A slash ends an unquoted text, so x is not part of the value.
  EXPECT_EQ(last_value("x acs=t/x").text, "t");
  // An empty value counts as not read, which callers can tell apart from a text that was read and
  // is empty.
  EXPECT_FALSE(last_value("x wri=").text_read);
  EXPECT_EQ(last_value("d @a").text, "str");
  EXPECT_EQ(last_value("d @a", "m_").text, "r");  // under the reading's prefix
  // The part from # on is no parameter, so the last one is still rd.
  EXPECT_EQ(last_value("d str, 0.0, 0.0, rd=25.4 # TipTilt", "", nullptr).kind, ValueKind::real);
  EXPECT_EQ(last_value("+ t, dx=9.5").real, 9.5);
  EXPECT_EQ(last_value("+ 't(r)2'").text, "t(r)2");
}

// Each line puts its fault in the last parameter, the one last_value evaluates. Conversion faults
// name the key at which reading stopped, even for a positional value: the third number of a b line
// is reported as w.
TEST(Values, FaultsAndMessages) {
  struct Case { const char* what; const char* line; ValueFault fault; std::string message; };
  const Case cases[] = {
      {"bad number", "b 1, 2, 1.2.3", ValueFault::conversion,
       "Occured on line 9 of input file 't.lqd' at or before parameter \"w\""},
      {"integer too large", "b 1, 2, 3, m=99999999999", ValueFault::conversion,
       "Occured on line 9 of input file 't.lqd' at or before parameter \"m\""},
      {"unclosed quote", "x pri='rs s2", ValueFault::conversion,
       "Occured on line 9 of input file 't.lqd' at or before parameter \"pri\""},
      {"expression fault", "b 1, 2, 3, ag=q", ValueFault::expression,
       "Undefined name 'q' for bound real variable!" + found},
      {"integer expression fault", "b 1, 2, 3, m=1/0", ValueFault::expression,
       "Occured on line 9 of input file 't.lqd'.  Denominator is zero!"},
      {"an integer key given a real", "b 1, 2, 3, m=1.5", ValueFault::expression,
       "Occured on line 9 of input file 't.lqd'.  Illegal character '.'?"},
      {"wavefront radius", "b 1, 2, 3, rcs=0", ValueFault::wavefront_radius_zero,
       "Radius of wavefront curvature must not be zero!" + found},
      {"aperture", "c t, 0, 0, 0", ValueFault::aperture_not_positive,
       "Radius of component surface must not be <= zero!" + found},
      {"reflectance", "c t, 0, 0, 1, r=-0.1", ValueFault::reflectance_negative,
       "Power reflectance must not be negative!" + found},
      {"transmittance", "c t, 0, 0, 1, t2=-1<3", ValueFault::transmittance_negative,
       "Power transmittance must not be negative!" + found},
      {"surface radius", "c t, 0, 0, 1, rct=0", ValueFault::surface_radius_zero,
       "Radius of surface curvature must not be zero!" + found},
      {"phase fault", "c t, 0, 0, 1, r=0.5<1/0", ValueFault::expression,
       "Occured on line 9 of input file 't.lqd'.  Denominator is close to zero!"},
      {"unbound action", "c @zz", ValueFault::undefined_action,
       "Undefined key 'zz' for bound action string!" + found},
      {"long action", "c 'tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt'",
       ValueFault::action_too_long, "Action string longer than 64 characters!" + found},
  };
  // The integer 99999999999 fails as a conversion because it exceeds 2147483647, the largest
  // 32-bit value, while 1.5 for the same key fails as an expression at its point.
  for (const auto& c : cases) {
    std::string message;
    const ParamValue v = last_value(c.line, "", &message);
    EXPECT_EQ(v.fault, c.fault) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
  // A further surface takes the primary surface's aperture: no check there.
  EXPECT_EQ(last_value("+ t, 0, 0, 0").fault, ValueFault::none);
}

// An illegal letter is no fault of the value: it is handed back in a field of its own and the text
// stays unread, so the caller chooses the message. The flag of illegal_action_message adds the
// sentence that the surface absorbs.
TEST(Values, IllegalActionCharacter) {
  const ParamValue v = last_value("c tx");
  EXPECT_EQ(v.fault, ValueFault::none);
  EXPECT_EQ(v.illegal_action_character, 'x');
  EXPECT_FALSE(v.text_read);
  EXPECT_EQ(illegal_action_message('x', loc, true), "Illegal character 'x' in action string!  The surface absorbs ('a')." + found);
  EXPECT_EQ(illegal_action_message('x', loc, false), "Illegal character 'x' in action string!" + found);
}

// Plain action texts: the unquoted item of legal letters, up to a blank, a
// comma or a slash, read without a fault.
TEST(Values, PlainActionTextsAsTheEvaluation) {
  // Exactly the 64 characters that the message for a long action names as the limit, so this one
  // must still be accepted.
  const std::string longest(64, 't');
  const std::pair<std::string, std::string> cases[] = {
      {"c rt", "rt"},         {"c  t ", "t"},         {"c {str}2", "{str}2"}, {"c rt, 0", "rt"},
      {"c rt/x", "rt"},       {"c n(r)t", "n(r)t"},   {"c " + longest, longest}, {"+ -h", "-h"}};
  for (const auto& [text, action] : cases) {
    const ParsedLine l = parse_line(text);
    ASSERT_FALSE(l.params.empty()) << text;
    const Bound b;
    // The action is the first parameter, hence front() here where last_value takes back(); in "c
    // rt, 0" the last one would be the number.
    const ParamValue v = evaluate_param(l, l.params.front(), ExpressionContext{b}, b);
    EXPECT_EQ(v.fault, ValueFault::none) << text;
    EXPECT_EQ(v.illegal_action_character, 0) << text;
    EXPECT_TRUE(v.text_read) << text;
    EXPECT_EQ(v.text, action) << text;
  }
}

// Absent and empty differ: nothing, blanks or a leading slash give absent, while a pair of quotes
// gives an empty text that was read. A doubled single quote shrinks to one only inside single
// quotes; inside double quotes both stay. A quote left open makes the item unreadable.
TEST(Values, FreeItems) {
  struct Case { const char* value; FreeItemStatus status; const char* text; };
  const Case cases[] = {
      {"  abc def", FreeItemStatus::read, "abc"}, {"'a b'", FreeItemStatus::read, "a b"},
      {"\"it''s\"", FreeItemStatus::read, "it''s"}, {"'it''s'", FreeItemStatus::read, "it's"},
      {"a/b", FreeItemStatus::read, "a"}, {"", FreeItemStatus::absent, ""}, {"   ", FreeItemStatus::absent, ""},
      {"/x", FreeItemStatus::absent, ""}, {"''", FreeItemStatus::read, ""}, {"'abc", FreeItemStatus::unreadable, ""},
  };
  for (const auto& c : cases) {
    const FreeItem item = read_free_item(c.value);
    EXPECT_EQ(item.status, c.status) << c.value;
    EXPECT_EQ(item.text, c.text) << c.value;
  }
}

}  // namespace
