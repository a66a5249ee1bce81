// Text mark-up: what one pass of the interpreter writes for the language's constructs.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "qvplot/detail/markup.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using test_support::messages_of;
using test_support::PsCapture;
using test_support::tokens_of;

// A document with every font of the families re-encoded, so that font changes write only SF;
// each case runs in its own saved state at a current point, with font 9 at size 5 (50 paper
// units; scripts 35).
class Markup : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("markup_", "m");
    for (int f = 1; f <= 33; ++f) select(f, 5);
  }
  static void select(int font, double size) {
    qvplot::PsSetArgs set;
    set.font = font;
    set.size = size;
    qvplot::ps_set(set);
  }
  std::string pass(const std::string& text, const std::string& op) {
    select(9, 5);
    qvplot::ps_out({"GS 1000. 1000. XL H"});
    doc_->mark();
    qvplot::detail::parse_text(text, op);
    const std::string got = joined(doc_->tokens_since());
    qvplot::ps_out({"GR"});
    return got;
  }
};

TEST_F(Markup, Constructs) {
  struct Case {
    const char* text;
    const char* op;
    const char* want;
    const char* message = "";  // a message the pass must write, "" when not checked
    int gnmax = 8;             // the deepest level kept apart
  };
  const std::string a119(119, 'a'), a120(120, 'a');
  const std::string long_run = a120 + "aaaaaaaaaa", split_escape = a119 + "(b";
  const std::string want_long = "(" + a120 + ")S (aaaaaaaaaa)S", want_split = "(" + a119 + ")S (\\(b)S";
  const Case cases[] = {
      // plain text and escapes
      {"abc", "S", "(abc)S"},
      {"abc ", "S", "(abc)S"},  // the blank the drawing pass adds
      {"abc  ", "S", "(abc )S"},
      {"a(b)c", "S", "(a\\(b\\)c)S"},
      {"50\\%", "S", "(50%)S"},
      {"C:\\\\dir", "S", "(C:\\\\dir)S"},
      {"\\{x\\}", "S", "({x})S"},
      {"ab\\", "S", "(ab)S"},
      {"a}b", "S", "(a)S (b)S"},
      {"x", "3 OF", "(x)3 OF"},
      {long_run.c_str(), "S", want_long.c_str()},
      {split_escape.c_str(), "S", want_split.c_str()},
      // scripts
      {"x^2", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM (2)S /x^ CX def GR MX"},
      {"x_2", "S", "(x)S GS/x^ CX def 7.E-1 FR 0. -15. RM (2)S /x_ CX def GR MX"},
      {"x^2_i", "S",
       "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM (2)S /x^ CX def GR GS 7.E-1 FR x_ CY -15. A M (i)S /x_ CX def GR MX"},
      {"x^{ab}", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM (ab)S /x^ CX def GR MX"},
      {"x^ {ab}c", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM (ab)S /x^ CX def GR MX (c)S"},
      {"x^\\alpha", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM GS 34 35. SF(\\141)S GM /x^ CX def GR MX"},
      {"x^\\pm y", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM (\\261)S /x^ CX def GR MX (y)S"},
      {"x_(", "S", "(x)S GS/x^ CX def 7.E-1 FR 0. -15. RM (\\()S /x_ CX def GR MX"},
      {"x^{a{b}c}", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM (a)S GS (b)S CX 0. GR M (c)S /x^ CX def GR MX"},
      {"x^{\\hs1fs}", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM 35. 0. RM /x^ CX def GR MX"},
      {"x^", "S", "(x)S GS/x_ CX def 7.E-1 FR 0. 25. RM /x^ CX def GR MX"},
      // Symbol characters and their size factor
      {"\\alpha2", "S", "GS 34 100. SF(\\141)S GM"},
      {"\\alpha 2", "S", "GS 34 50. SF(\\141)S GM (2)S"},
      {"\\alpha  2", "S", "GS 34 50. SF(\\141)S GM ( 2)S"},
      {"\\alpha1.5x", "S", "GS 34 75. SF(\\141)S GM (x)S"},
      {"a\\alpha b", "S", "(a)S GS 34 50. SF(\\141)S GM (b)S"},
      {"\\euro", "S", "GS 34 50. SF(\\240)S GM"},
      {"\\Upsilon", "S", "GS 34 50. SF(\\241)S GM"},
      {"\\sqrt{2}", "S", "GS 34 50. SF(\\326)S GM /sr0 CP 50. 3 array astore BD GS (2)S CX 0. GR M sr0 SR"},
      {"\\sqrt{2}", "P", "GS 34 50. SF(\\326)P GM GS (2)P CX 0. GR M"},
      // abbreviations take the first row in table order
      {"\\de", "S", "(\\260)S"},
      {"\\dag", "S", "(\\210)S"},
      {"\\del", "S", "GS 34 50. SF(\\144)S GM"},
      {"\\times", "S", "(\\327)S"},
      {"\\x", "S", "(\\327)S"},
      {"\\xi", "S", "GS 34 50. SF(\\170)S GM"},
      {"\\p{ab}c", "S", "GS (ab)P CX 0. GR M (c)S"},
      {"\\psi", "S", "GS 34 50. SF(\\171)S GM"},
      {"\\a", "S", "GS 34 50. SF(\\273)S GM"},
      {"\\al", "S", "GS 34 50. SF(\\141)S GM"},
      {"\\f9 x", "S", "9 50. SF (x)S"},
      {"\\alphabet", "S", "GS 34 50. SF(\\141)S GM (bet)S"},
      {"\\S", "S", "(\\247)S"},
      {"\\Sigma", "S", "GS 34 50. SF(\\123)S GM"},
      // Latin-1 characters, octal codes, umlauts
      {"a\\pm b", "S", "(a\\261b)S"},
      {"\\101 B", "S", "(\\101B)S"},
      {"\\1234", "S", "(\\1234)S"},
      {"\\9", "S", "(9)P"},
      {"\\8", "S", "(8)S"},
      {"\\\"a", "S", "(\"a)S"},
      {"\"q", "S", "(\"q)S"},
      {"\"a\"O\"s\"<", "S", "(\\344\\326\\337\\253)S"},
      // verbatim
      {"\\vt|a^b{c}|", "S", "(a^b{c})S"},
      {"\\vt|(x)\\101|", "S", "((x)\\101)S"},
      {"\\vt|a(b|", "S", "(a\\(b)S"},
      {"\\vt|a)b|", "S", "(a\\)b)S"},
      {"\\vt/ab", "S", "(ab)S"},
      // groups, overprint, phantom
      {"\\ov{/}=", "S", "GS (/)S GR (=)S"},
      {"\\ps{Wide}x", "S", "GS (Wide)P CX 0. GR M (x)S"},
      {"\\ps x", "S", "( x)S"},
      {"{x}", "3 OF", "GS (x)3 OF CX 0. GR M"},
      {"{{{{{{{{{{a}}}}}}}}}}", "S",
       "GS GS GS GS GS GS GS GS GS GS (a)S CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M "
       "CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M"},
      // a radical deeper than the levels kept apart is named by the slot of its mark
      {"{{{{{{{{{\\sqrt x}y}}}}}}}}", "S",
       "GS GS GS GS GS GS GS GS GS GS 34 50. SF(\\326)S GM /sr8 CP 50. 3 array astore BD (x)S CX 0. GR M sr8 SR "
       "(y)S CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M CX 0. GR M"},
      {"\\sqrt{{x}}", "S", "GS 34 50. SF(\\326)S GM /sr0 CP 50. 3 array astore BD GS GS (x)S CX 0. GR M sr0 SR "
       "CX 0. GR M", "", 0},
      // any number of levels kept apart
      {"{x}", "S", "GS (x)S CX 0. GR M", "", INT_MAX},
      // fonts and sizes
      {"\\fs3 a", "S", "9 30. SF (a)S"},
      {"{\\fs3 a} b\\alpha", "S", "GS 9 30. SF (a)S CX 0. GR M ( b)S GS 34 50. SF(\\141)S GM"},
      {"\\bf x", "S", "10 50. SF (x)S"},
      {"\\bf\\it x", "S", "10 50. SF 12 50. SF (x)S"},
      {"\\fi34\\bf x", "S", "34 50. SF (x)S"},
      {"\\fi12\\mf x", "S", "12 50. SF 11 50. SF (x)S"},
      {"\\fi12\\nf x", "S", "12 50. SF 10 50. SF (x)S"},
      {"\\fi10\\sl x", "S", "10 50. SF 12 50. SF (x)S"},
      {"\\fn TB x", "S", "6 50. SF (x)S"},
      {"\\fn{hbi}x", "S", "12 50. SF (x)S"},
      {"\\ci2 x", "S", "2 SC (x)S"},
      // indices beyond the int range
      {"\\fi2147483648\\bf x", "S", "(x)S", "Illegal font index 2147483647 !"},
      {"\\fi-2147483648\\mf\\bf\\up\\it x", "S", "(x)S"},
      {"\\ci2147483648 x", "S", "0 SC (x)S", "Color index 2147483647 outside current range of color table!  Set to 0 ."},
      // spaces
      {"\\hs=2mm x", "S", "20. 0. RM (x)S"},
      {"\\hs{2mm}x", "S", "20. 0. RM (x)S"},
      {"\\hs 2mm", "S", "20. 0. RM"},
      {"\\hs2MM", "S", "20. 0. RM"},
      {"\\hs{ 2 cm }x", "S", "20. 0. RM (x)S"},
      {"\\hs2cm", "S", "200. 0. RM"},
      {"\\hs2fs", "S", "100. 0. RM"},
      {"\\vs-1", "S", "0. -10. RM"},
      {"a\\,b\\!c", "S", "(a)S .5 HS (b)S -.5 HS (c)S"},
      // signs drawn by procedures
      {"\\ll", "S", "(\\074)S -20. 0. RM(\\074)S"},
      {"\\gg x", "S", "(\\076)S -20. 0. RM(\\076)S (x)S"},
      {"\\cdot", "S", "GS 0. 7.5 RM .7 FR (\\203)S CX 0. GR M"},
      {"\\odot", "S", "GS 9 50. SF GS 12.5 0. RM(\\203)S GR(O)S GM"},
  };
  auto& st = test_support::plot_state();
  const int gnmax = st.gnmax;
  for (const auto& c : cases) {
    st.gnmax = c.gnmax;
    std::string got;
    const auto m = messages_of([&] { got = pass(c.text, c.op); });
    EXPECT_EQ(got, tokens_of(c.want)) << c.text << " with " << c.op;
    if (*c.message) {
      EXPECT_NE(m.others.find(c.message), std::string::npos) << c.text << ": " << m.others;
    }
  }
  st.gnmax = gnmax;
}

// A size that no font can have is ignored with an error: the level keeps its size, and what
// follows the argument is drawn as it would be without the size.
TEST_F(Markup, FontSizesThatCannotBeDrawnAreIgnored) {
  struct Case {
    const char* text;
    const char* same_as;  // the text whose pass the case must write
  };
  const Case cases[] = {
      {"\\fsa{x}", "a{x}"},         {"\\fsi{\\alpha}", "i{\\alpha}"}, {"\\fs{}x", "x"},
      {"\\fs0 x", "x"},             {"\\fs-2 x", "x"},                 {"\\fs0.0000001 x", "x"},
      {"\\fs99999999999999999999999999999999 x", "x"}, {"{\\fs-1FS x}", "{x}"},
  };
  for (const auto& c : cases) {
    std::string got;
    const auto m = messages_of([&] { got = pass(c.text, "S"); });
    EXPECT_EQ(got, pass(c.same_as, "S")) << c.text;
    EXPECT_NE(m.others.find("Size of the control sequence \\fs cannot be drawn!  Ignored."), std::string::npos)
        << c.text << ": " << m.others;
  }
  // A size just above the smallest one is taken.
  EXPECT_EQ(pass("\\fs0.000002 x", "S"), tokens_of("9 2.E-5 SF (x)S"));
}

TEST_F(Markup, DocumentValues) {
  auto& st = test_support::plot_state();
  const std::string user = st.user, psfn = st.psfn;
  st.user = "a(b)\\c";
  st.psfn = "./plot";
  const std::string date = st.datizo.substr(0, 11), time = st.datizo.substr(13, 8);
  EXPECT_EQ(pass("\\user", "S"), tokens_of("(a\\(b\\)\\\\c)S"));
  EXPECT_EQ(pass("\\d x", "S"), tokens_of("(" + date + ")S (x)S"));
  EXPECT_EQ(pass("\\time", "S"), tokens_of("(" + time + ")S"));
  EXPECT_EQ(pass("\\fil", "S"), tokens_of("(plot.ps)S"));
  st.user = user;
  st.psfn = psfn;
}

}  // namespace
