// The output writer: pieces joined with single blanks into lines of at most 80
// characters, lone long pieces, end-of-line control.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::read_file;
using test_support::split_lines;

// A piece of exactly n characters that PostScript reads as a harmless string.
std::string harmless(std::size_t n) {
  std::string s(n, 'a');
  s.front() = '(';
  s.replace(n - 4, 4, ")pop");
  return s;
}
// A comment piece of n characters (only for pieces that stand on a line of their own).
std::string comment(std::size_t n) {
  std::string s(n, 'c');
  s.front() = '%';
  return s;
}

struct Call {
  std::vector<std::string> pieces{};
  std::optional<int> eor{}, seteor{};
};

struct Case {
  const char* what = "";
  std::vector<Call> calls{};
  std::vector<std::string> written{};  // lines the calls write themselves
  std::vector<std::string> pending{};  // lines that only a later end-of-line call writes
};

// A document is open while the cases run, so that ps_out has its output unit.
class PsOut : public testing::Test {
 protected:
  void SetUp() override {
    // A folder per test, so that tests may run side by side.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = test_support::fresh_dir("writer_" + name);
    std::string home = test_support::fresh_dir("writer_home_" + name);
    ::setenv("HOME", home.c_str(), 1);
    qvplot::ps_init({.fileout = dir_ + "/w"});
    path_ = dir_ + "/w.ps";
  }
  void TearDown() override {
    qvplot::ps_exit();
    EXPECT_RENDERS(path_);
  }
  // Ends the pending line and returns everything written since the last call.
  std::vector<std::string> new_lines() {
    qvutil::flush_units();
    std::string text = read_file(path_);
    std::string fresh = text.substr(seen_);
    seen_ = text.size();
    return fresh.empty() ? std::vector<std::string>{} : split_lines(fresh);
  }
  std::string dir_, path_;
  std::size_t seen_ = 0;
};

TEST_F(PsOut, PacksAndBreaksLines) {
  const std::string p50 = harmless(50), p29 = harmless(29), p30 = harmless(30);
  const std::string long120 = comment(120), long200 = comment(200);
  const Case cases[] = {
      {"packed pieces wait for the end of the line",
       {{{"NP"}, std::nullopt, 0}, {{"H", "GR"}}},
       {},
       {"NP H GR"}},
      {"a piece that just fits makes an 80-character line",
       {{{p50}, std::nullopt, 0}, {{p29}}},
       {},
       {p50 + " " + p29}},
      {"one character more starts a new line",
       {{{p50}, std::nullopt, 0}, {{p30}}},
       {p50},
       {p30}},
      {"a long piece stands alone until the next piece",
       {{{long120}, std::nullopt, 0}, {{"1 pop"}}},
       {long120},
       {"1 pop"}},
      {"a piece beyond 160 characters is cut",
       {{{long200}, std::nullopt, 0}},
       {},
       {long200.substr(0, 160)}},
      {"a blank piece changes nothing on a short line",
       {{{"1 pop"}, std::nullopt, 0}, {{"   "}}},
       {},
       {"1 pop"}},
      {"a blank piece writes a pending long piece",
       {{{long120}, std::nullopt, 0}, {{"   "}}},
       {long120},
       {}},
      {"leading blanks of a piece are kept",
       {{{"1"}, std::nullopt, 0}, {{"  pop"}}},
       {},
       {"1   pop"}},
      {"a call without pieces or switches in packed mode writes nothing",
       {{{"1 pop"}, std::nullopt, 0}, {{}}},
       {},
       {"1 pop"}},
      {"a new saved default governs its own call",
       {{{"1 pop"}, std::nullopt, 0}, {{"2 pop"}}, {{}, std::nullopt, 1}},
       {"1 pop 2 pop"},
       {}},
      {"in line mode every call ends its line",
       {{{"1 pop"}, std::nullopt, 1}, {{"2", "pop"}}},
       {"1 pop", "2 pop"},
       {}},
      {"eor 0 keeps the line open in line mode",
       {{{"1"}, 0, 1}, {{"pop"}}},
       {"1 pop"},
       {}},
      {"a structure comment ends its line and switches to packing",
       {{{"%%Note:", "7", "7"}, 1, 0}, {{"1 pop"}}, {{"2 pop"}}},
       {"%%Note: 7 7"},
       {"1 pop 2 pop"}},
  };
  qvplot::ps_out({}, 1);
  new_lines();
  for (const Case& c : cases) {
    for (const Call& call : c.calls) qvplot::ps_out(std::span<const std::string>(call.pieces), call.eor, call.seteor);
    EXPECT_EQ(new_lines(), c.written) << c.what;
    qvplot::ps_out({}, 1, 0);
    EXPECT_EQ(new_lines(), c.pending) << c.what;
  }
}

TEST_F(PsOut, NoLineExceeds80CharactersInPackedStretch) {
  // Numbers and operators as the drawing routines write them, packed.
  qvplot::ps_out({}, 1, 0);
  new_lines();
  // Numbers of every length from 1 to 20 digits, each dropped again.
  auto digits = [](int i) { return std::string("12345678901234567890").substr(0, static_cast<std::size_t>(i % 20 + 1)); };
  for (int i = 0; i < 500; ++i)
    qvplot::ps_out({std::to_string(i * 7 % 1000) + ".5", std::to_string(i % 97) + ".", "M", "0.", "1.25", "RL", "ST",
                    digits(i), "pop"});
  qvplot::ps_out({}, 1);
  std::vector<std::string> lines = new_lines();
  ASSERT_FALSE(lines.empty());
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(l.size(), 80u) << l;
    EXPECT_NE(l.back(), ' ') << l;
    if (!joined.empty()) joined += ' ';
    joined += l;
  }
  // Nothing lost or reordered: the lines read back as the pieces in order.
  std::string want;
  for (int i = 0; i < 500; ++i) {
    if (i) want += ' ';
    want.append(std::to_string(i * 7 % 1000)).append(".5 ").append(std::to_string(i % 97)).append(". M 0. 1.25 RL ST ");
    want.append(digits(i)).append(" pop");
  }
  EXPECT_EQ(joined, want);
}

// An outermost procedure of 120,000 elements, more than an interpreter reads as one, is
// written in pieces and joined where it closes: the page renders, and the joined procedure
// runs every element in order (the sum and the last value on the stack are checked by the
// interpreter itself, which stops on an undefined name otherwise). Braces and parentheses in
// strings and comments open nothing; a small procedure keeps its bytes.
TEST_F(PsOut, LargeOutermostProcedureIsWrittenInPiecesAndJoined) {
  qvplot::ps_out({}, 1);
  new_lines();
  qvplot::ps_out({"{2 (})pop 3 % } in a comment"}, 1);
  qvplot::ps_out({"} exec add 5 ne {undefined_small} if"}, 1);
  EXPECT_EQ(new_lines(), (std::vector<std::string>{"{2 (})pop 3 % } in a comment", "} exec add 5 ne {undefined_small} if"}));
  qvplot::ps_out({"/big 0 def {"}, 1);
  for (int i = 1; i <= 24000; ++i) qvplot::ps_out({"/big", "big 1 add", "def"}, 0);  // five elements each
  qvplot::ps_out({"}/Proc X def Proc big 24000 ne {undefined_count} if"}, 1);
  const std::vector<std::string> lines = new_lines();
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  // 120,000 elements and the 50,000 of a piece: two splits, three pieces joined.
  std::size_t splits = 0;
  for (std::size_t at = text.find("}{"); at != std::string::npos; at = text.find("}{", at + 2)) ++splits;
  EXPECT_EQ(splits, 2u);
  EXPECT_NE(text.find("} 3 array astore{exec}/forall load 3 array astore cvx"), std::string::npos);
}

}  // namespace
