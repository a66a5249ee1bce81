// The action-string language and the actions at a surface, traced end to end on hand-built
// layouts: a surface met again and again between facing mirrors, a splitter with two
// detectors, pass-through surfaces, and requests with the restart of a saved segment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "lucetra/tracer/detail/trace_steps.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace test_support::trace_fixture;
using test_support::require;
using test_support::rtrim;
using test_support::split_lines;

// Standard error of the child into "err.txt", so that a test can also see what is absent.
void capture_stderr() {
  // Redirects the descriptor itself, so output through any stream on standard error lands in the
  // child's directory. The parent then sees nothing on standard error, which is why callers read
  // err.txt instead of passing a pattern.
  const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (e >= 0) ::dup2(e, 2);
}

// The actions taken at surface `surf` in segment order: for each segment ending on it, the
// letter of the segment built there from it, or "d" when the branch ended there.
std::string actions_at(int surf) {
  const auto& s = layout();
  const int last = tracer().irn;
  std::string out;
  // Only the segment stored directly after j is looked at. After s(tr)d at the splitter, segments
  // 2 and 3 both have ip = 1: for segment 2 the next one is not its successor, so it counts as
  // ended with 'd'. An end forced by the repetition limit also gives 'd', and branches resumed
  // later from j are not listed.
  for (int j = 0; j <= last; ++j) {
    if (s.rs(j).s2 != surf) continue;
    const bool next = j + 1 <= last && s.rs(j + 1).ip == j;
    out += next ? s.rs(j + 1).act.al : 'd';
  }
  return out;
}

// Surface 1 "# A" at x = 100 under test between the mirrors "# B" (x = -100) and "# C"
// (x = 200): whether A reflects or transmits, the beam comes back to it.
void facing_mirrors(const std::string& action, int mnrp = 16) {
  start_run();
  add_beam({});
  add_surface({.comp = add_component(-1), .x = 100, .y = 0, .normal = 0, .action = action, .name = "# A"});
  mirror(-100, 0, 180, 10, "# B");
  mirror(200, 0, 0, 10, "# C");
  close_layout();
  // Sets how often the last action of a string may be executed again. A small value keeps strings
  // without a final d short, since the beam would otherwise return to A up to the default of 16.
  lucetra::lq_set({.mnrp = mnrp});
}

// The text is a template whose % stands for the count; it contains just one, which limit_message
// relies on.
const char* const limit_at_a = "Maximum number of executions (%) of last action reached for surface 1 (\"# A\")!";

std::string limit_message(int m) {
  std::string t = limit_at_a;
  // Replaces the % by the number: limit_message(3) reads "... executions (3) of last action ...".
  return t.replace(t.find('%'), 1, std::to_string(m));
}

// ------------------------------------------------------------------------- reading one action

TEST(ActionLanguage, NumbersAfterReflectionTransmissionAndBrace) {
  struct Case {
    const char* text;
    int igrat;
    char al;
    int ord, ix, next;
  };
  // After r, t or a closing brace, the first digit with its optional sign is the order and the
  // digits after it the index: "t105" gives order 1 and index 5. Without an index the result is 1
  // on a grating and 0 elsewhere. A sign without a digit is left unread, so "r+t" goes on at
  // column 2, and d takes no number at all.
  const Case cases[] = {
      {"r+12", 0, 'r', 1, 2, 5}, {"r12", 0, 'r', 1, 2, 4},  {"t-1", 1, 't', -1, 1, 4}, {"t105", 0, 't', 1, 5, 5},
      {"r23", 0, 'r', 2, 3, 4},  {"t-1", 0, 't', -1, 0, 4}, {"r+t", 0, 'r', 0, 0, 2},  {"}12", 0, '}', 1, 2, 4},
      {"d5", 0, 'd', 0, 0, 2},   {"r", 1, 'r', 0, 1, 2},
  };
  test_support::run_layout_child("react_table", [&cases] {
    start_run();
    for (const auto& c : cases) {
      lucetra::detail::trace_state t;
      // react reads the string from the shared tracer state, not from its argument, at the 1-based
      // column kact. It moves kact behind what it has read and leaves the starting column in
      // kact0, so the string must be set before each call.
      tracer().ascs = lucetra::fixed_text(c.text, lucetra::surface::ac_len);
      t.kact = 1;
      t.igrat = c.igrat;
      const lucetra::action_code a = lucetra::detail::react(t);
      require(a.al == c.al && a.ord == c.ord && a.ix == c.ix && t.kact == c.next && t.kact0 == 1,
              std::string(c.text) + ": " + a.al + " " + std::to_string(a.ord) + " " + std::to_string(a.ix) + " next " +
                  std::to_string(t.kact));
    }
  });
}

TEST(ActionLanguage, GratingOrdersAndIndicesInTheActColumn) {
  // A grating of two incidence-angle records at normal incidence (g lambda = 0.5).
  auto child = test_support::run_layout_child("grating_act", [] {
    start_run();
    add_beam({});
    auto& s = layout();
    // Record 0 is not used by a surface here; gratings count from 1, and ngd has to be raised by
    // hand along with the store. The surface below names record 1 as its first, and index 2 in
    // "r+12" then selects record 2.
    s.gd = lucetra::alloc_gd(s.gd, 2);
    s.ngd = 2;
    for (int r = 1; r <= 2; ++r) {
      s.gd(r).r.allocate(-2, 2, std::complex<double>(0.5, 0.0));
      // Makes gf times the wavelength 0.5, so at normal incidence order +1 leaves at asin(0.5) =
      // 30 degrees from the normal.
      s.gd(r).gf = 0.5 / s.lambda_;
    }
    add_surface(
        {.comp = add_component(-1), .x = 50, .y = 0, .normal = 0, .action = "r+12", .name = "# G", .grating = 1});
    // The plain reflection would travel at 180 degrees; order +1 is turned by 30 to 150. The dump
    // stands 100 along that direction from G, near (-36.6, 50), so only the right order can hit
    // it.
    const double a = radians(150);
    dump(50 + 100 * std::cos(a), 100 * std::sin(a), 150, 30, "# D1");
    close_layout();
    s.output[0] = lucetra::fixed_text("rs s2 Act", 128);
    lucetra::lq_trace();
    // The action taken at G is stored in the segment it produces, number 2, while the printed row
    // shows it on the segment that arrives there, number 1.
    require(s.rs(2).s2 == 2 && s.rs(2).act.ord == 1 && s.rs(2).act.ix == 2, "order +1 of record 2");
  });
  EXPECT_NE(child.out().find("  1   1 r+12"), std::string::npos) << child.out();
}

// ------------------------------------------------------------------------- the language at hits

TEST(ActionLanguage, RepetitionsAndTheLastAction) {
  struct Case {
    const char* action;
    int mnrp;
    std::string actions;  // at the hits of A; a final "d": the branch ended there
    int limit;            // the limit warning names this count; 0: no warning
  };
  // A string without a final d runs its last action once and then up to mnrp times more: "t" gives
  // 17 transmissions at 16, while a closed range such as "{t}" gives 16 in all. The repetition
  // count is the order digit alone, so "{t}12d" transmits once, and a count of 0 acts like none.
  // When a range with a count ends the string, as in "{rt}2", the warning names that count.
  const Case cases[] = {
      {"{rt}3d", 16, "rtrtrtd", 0},
      {"t{r}d", 16, "trd", 0},
      {"{rt}2", 16, "rtrtd", 2},
      {"{t}", 16, std::string(16, 't') + "d", 16},
      {"t", 16, std::string(17, 't') + "d", 16},
      {"rd", 16, "rd", 0},
      {"", 16, "d", 16},
      {"{t}12d", 16, "td", 0},
      {"{t}0", 3, "tttd", 3},
      {"a", 3, "rrrrd", 3},  // the reader's default: reflection geometry, counted like any letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const Case k = c;
    auto child = test_support::run_layout_child("language_table", [k] {
      capture_stderr();
      facing_mirrors(k.action, k.mnrp);
      lucetra::lq_trace();
      require(actions_at(1) == k.actions, "actions at A: " + actions_at(1));
    });
    const std::string err = child.file("err.txt");
    // A limit of 0 demands that no limit warning appears for any count, not merely that one text
    // is missing.
    if (c.limit > 0)
      EXPECT_NE(err.find(limit_message(c.limit)), std::string::npos) << err;
    else
      EXPECT_EQ(err.find("Maximum number"), std::string::npos) << err;
  }
}

TEST(ActionLanguage, DoneAsLastActionEndsEveryLaterBranchWithoutWarning) {
  auto child = test_support::run_layout_child("language_d_again", [] {
    capture_stderr();
    facing_mirrors("d", 2);
    // Four passes against a limit of 2. Each lq_reset(1) rewinds the segments and the position in
    // the string, so A is met with its d every time.
    for (int i = 0; i < 4; ++i) {
      lucetra::lq_reset(1);
      lucetra::lq_trace();
      require(actions_at(1) == "d", "ends at A");
    }
  });
  EXPECT_EQ(child.file("err.txt").find("Maximum number"), std::string::npos);
}

TEST(ActionLanguage, StructureErrorsAreReportedAndTheNextActionRuns) {
  struct Case {
    const char* action;
    const char* reason;
    std::string actions;  // the first hits of A
  };
  // The faulty character is skipped within the same hit, so the action after it still runs there:
  // in "r}t" the first hit reflects, the second skips the brace and transmits.
  const Case cases[] = {
      {"r}t", "Opening brace missing!  Ignored.", "rt"},
      {"]t", "Opening bracket missing!  Ignored.", "t"},
      {"(t", "Misplaced parenthesis!  Ignored.", "t"},
      {"r)t", "Misplaced parenthesis!  Ignored.", "rt"},
      {"[[t]d", "Protected ranges must not be nested!", "td"},
      {"{{t}d", "Repetition ranges must not be nested!", "td"},
      {"s({t)d", "Misplaced bracket or brace!  Ignored.", "td"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const Case k = c;
    auto child = test_support::run_layout_child("language_errors", [k] {
      capture_stderr();
      // The limit of 3 ends those strings that have no final d; their last action repeats until
      // then.
      facing_mirrors(k.action, 3);
      lucetra::lq_trace();
      // Only the beginning is compared, because the repetitions of the last action that follow are
      // not the subject here.
      require(actions_at(1).substr(0, k.actions.size()) == k.actions, "actions at A: " + actions_at(1));
    });
    const std::string err = child.file("err.txt");
    const std::string head = "Action string of surface 1 (\"# A\"):";
    const std::size_t at = err.find(head);
    ASSERT_NE(at, std::string::npos) << err;
    // The search for the reason starts behind the heading, so the reason must follow the surface
    // it belongs to.
    EXPECT_NE(err.find(c.reason, at + head.size()), std::string::npos) << err;
    EXPECT_NE(err.find('\n', at), std::string::npos);
  }
}

TEST(ActionLanguage, ProtectedRangeFlagsAndTheGroupReadInside) {
  test_support::run_layout_child("language_protected", [] {
    facing_mirrors("[s(t)]d");
    lucetra::lq_trace();
    const auto& s = layout();
    // The branch copies the protection when it is split off. The closing bracket is read at the
    // same hit and clears the flag of the surface, but the record keeps its own.
    require(s.nsb == 1 && s.sb(1).prot == 1 && s.sb(1).act.al == 't', "the split inside [ ] is protected");
    require(s.sf(1).prot == 0, "the range closed at the same hit");
  });
}

TEST(ActionLanguage, GroupElementWithNumbersAtTheEndRunsAgain) {
  test_support::run_layout_child("language_group_end", [] {
    facing_mirrors("sr+1", 3);
    lucetra::lq_trace();
    const auto& s = layout();
    // The element r+1 fills columns 2 to 4, and kgr = 5 is the column just behind it. Nothing
    // follows there, so the arriving beam takes r+1 as well, and later hits repeat it.
    require(s.sb(1).act.al == 'r' && s.sb(1).act.ord == 1 && s.sb(1).kgr == 5, "split element r+1");
    require(actions_at(1).substr(0, 4) == "rrrr", "the arriving beam and later hits reflect with r+1");
  });
}

TEST(ActionLanguage, LoneSignIsAnIllegalCharacter) {
  test_support::run_layout_child(
      "language_lone_sign",
      [] {
        // The first hit takes the r alone, since a sign without a digit does not belong to it. The
        // second hit starts at the + in column 2, which is no action, and the run ends.
        facing_mirrors("r+t");
        lucetra::lq_trace();
      },
      3, "Illegal character \"\\+\" in action string at surface \"# A\"!");
}

TEST(ActionLanguage, DigitReadAgainAtALaterHitEndsTheRunAndTheDocument) {
  auto child = test_support::run_layout_child(
      "language_d5",
      [] {
        // Starts a run with a document, so that the parent can check that a fatal error in the
        // middle of a trace still completes it.
        lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
        add_beam({});
        add_surface({.comp = add_component(-1), .x = 100, .y = 0, .normal = 0, .action = "d5", .name = "# D1"});
        close_layout();
        lucetra::lq_trace();
        require(layout().sf(1).k == 2, "the first hit ends on d and keeps the 5 next");
        // No reset in between: the position in the string survives from one lq_trace to the next,
        // so this hit reads the 5 as an action.
        lucetra::lq_trace();
      },
      3, "Illegal character \"5\" in action string at surface \"# D1\"!");
  const std::string ps = child.file("t.ps");
  EXPECT_NE(ps.find("%%EOF"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(ActionLanguage, VPropagatesTheArrivingSegmentOnFromItsEnd) {
  test_support::run_layout_child("language_v", [] {
    start_run();
    add_beam({.w = 0.5});
    const int v =
        add_surface({.comp = add_component(-1), .x = 100, .y = 0, .normal = 0, .action = "vd", .name = "# V"});
    // The distance that v adds: the segment is 100 long, so its beam parameters are those at 150,
    // although the end point does not move.
    layout().sf(v).vp = 50;
    close_layout();
    lucetra::lq_trace();
    const auto& r = layout().rs(1);
    // Rayleigh range of the 0.5 waist, pi * w0^2 / wavelength, about 738; the width at 150 is then
    // about 0.510.
    const double z0 = std::numbers::pi * 0.25 / 1.064e-3;
    require(std::abs(r.x2 - 100) < 1e-12, "the end point stays");
    require(std::abs(r.z2[0] - 150) < 1e-9 && std::abs(r.z2[1] - 150) < 1e-9, "z at the end moved by 50");
    require(std::abs(r.w2[0] - 0.5 * std::sqrt(1 + (150 / z0) * (150 / z0))) < 1e-12, "w(z)");
    // The curvature is expected to be negative, -150 / (150^2 + z0^2), hence the plus sign in the
    // difference.
    require(std::abs(r.c2[0] + 150 / (150 * 150 + z0 * z0)) < 1e-15, "C(z)");
  });
}

// ------------------------------------------------------------------------- splits

// A splitter "# S" at (100, 0) turned by 45 degrees: transmitted to "# DT" at (200, 0),
// reflected to "# DR" at (100, 100). Every surface writes its data lines.
void splitter(const std::string& action) {
  start_run();
  add_beam({});
  // Amplitude factors, not powers: the square of each is 0.5, so the two outgoing beams share the
  // power equally.
  const double h = std::sqrt(0.5);
  add_surface({.comp = add_component(-1),
               .x = 100,
               .y = 0,
               .normal = -45,
               .action = action,
               .name = "# S",
               .r = h,
               .t = h,
               .data_out = true});
  dump(200, 0, 0, 10, "# DT", true);
  dump(100, 100, 90, 10, "# DR", true);
  close_layout();
}

std::vector<std::vector<std::string>> file_rows(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  for (const auto& line : split_lines(text)) {
    if (line.empty() || line[0] == '#' || rtrim(line).empty()) continue;
    std::vector<std::string> cols;
    std::size_t p = 0;
    while ((p = line.find_first_not_of(' ', p)) != std::string::npos) {
      // The last column has no blank after it and find returns npos, so the end is held at the
      // length of the line.
      const std::size_t e = std::min(line.find(' ', p), line.size());
      cols.push_back(line.substr(p, e - p));
      p = e;
    }
    out.push_back(cols);
  }
  return out;
}

TEST(ActionSplit, GroupBranchesAreTracedInSplitOrder) {
  auto child = test_support::run_layout_child("split_group", [] {
    splitter("s(tr)d");
    lucetra::lq_set({.output2 = "rs s2 act"});
    lucetra::lq_trace(1, "split.txt");
    const auto& s = layout();
    // Both group elements become waiting branches, and the arriving beam reads the d behind the
    // group and ends at S. Only then are the branches resumed: t becomes segment 2 and r segment
    // 3.
    require(s.nsb == 2 && s.sb(1).act.al == 't' && s.sb(2).act.al == 'r', "two branches, t then r");
    require(s.sb(1).irs == 1 && s.sb(2).irs == 1, "both split at the arriving segment");
    require(s.rs(2).s2 == 2 && s.rs(3).s2 == 3, "t to DT first, then r to DR");
    require(s.sb(1).irn == 2 && s.sb(2).irn == 3 && s.sb(1).ire == 2 && s.sb(2).ire == 3, "branch starts and ends");
    require(s.rs(2).ip == 1 && s.rs(3).ip == 1, "both branches start at the split segment");
    // Column 6 is the d itself: s, (, t, r and ) fill 1 to 5, and the position does not move past
    // the last action.
    require(s.sf(1).k == 6, "the d is read again by later hits");
  });
  const auto rows = file_rows(child.file("split.txt"));
  // The arriving segment 1 appears three times, once with its own d and once ahead of each resumed
  // branch with the action that starts it. The rows of segments 2 and 3 are the ends at the
  // detectors.
  const std::vector<std::vector<std::string>> want = {
      {"1", "1", "d"}, {"1", "1", "t"}, {"2", "2", "d"}, {"1", "1", "r"}, {"3", "3", "d"}};
  EXPECT_EQ(rows, want) << child.file("split.txt");
  // The heading, then again after an empty line before each resumed branch.
  const std::string out = child.out();
  // Three headings are expected: the first one and one for each of the two branches.
  std::size_t n = 0;
  for (std::size_t p = 0; (p = out.find("\n rs  s2 a", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 3u) << out;
  EXPECT_NE(out.find("\n\n rs  s2 a"), std::string::npos) << out;
}

TEST(ActionSplit, SplitThenTheArrivingBeamActs) {
  test_support::run_layout_child("split_str", [] {
    splitter("str");
    lucetra::lq_trace();
    const auto& s = layout();
    // Without parentheses s takes just the next action, here t, as its branch; r in column 3 then
    // applies to the arriving beam at the same hit.
    require(s.nsb == 1 && s.sb(1).act.al == 't' && s.sb(1).irs == 1, "one record: t, split at the arriving segment");
    require(s.sb(1).cavo == 0 && s.sb(1).prot == 0 && s.sb(1).ire == 3, "no cavity, traced to its end");
    require(s.rs(2).act.al == 'r' && s.rs(2).s2 == 3, "the arriving beam reflects to DR");
    require(s.rs(3).act.al == 't' && s.rs(3).s2 == 2, "the branch transmits to DT");
  });
  test_support::run_layout_child("split_st", [] {
    splitter("st");
    lucetra::lq_trace();
    const auto& s = layout();
    require(s.nsb == 1 && s.sb(1).act.al == 't', "a transmitted branch");
    // The only action behind s serves twice: first as the split element, then, being the last
    // action, for the arriving beam. The position stays at column 2.
    require(s.rs(2).act.al == 't' && s.rs(2).s2 == 2, "the arriving beam transmits too");
    require(s.sf(1).k == 2, "later hits read the t again");
  });
}

TEST(ActionSplit, ResumedSplitElementReadsItsGroupAfterItself) {
  test_support::run_layout_child("split_resumed_s", [] {
    splitter("sst");
    lucetra::lq_trace();
    const auto& s = layout();
    // The first s splits off a branch whose own action is the second s, and the arriving beam goes
    // on with t. When the branch is resumed, it reads its element from column 3, splits off
    // another t and transmits as well, so all three beams start from segment 1.
    require(s.nsb == 2 && s.sb(1).act.al == 's' && s.sb(1).kgr == 3, "the element s, its group at column 3");
    require(s.sb(2).act.al == 't' && s.sb(2).irs == 1, "the resumed s splits off a t");
    require(s.rs(2).s2 == 2 && s.rs(3).s2 == 2 && s.rs(4).s2 == 2, "three beams transmitted to DT");
  });
}

TEST(ActionSplit, InterferenceGroupWaits) {
  test_support::run_layout_child("split_i_group", [] {
    splitter("i(rt)");
    lucetra::lq_trace();
    const auto& s = layout();
    require(s.npin == 2 && s.in(1).isf == 1 && s.in(2).isf == 1, "two records waiting at S");
    // An i makes a waiting record for each element of its group and sends no beam on, so the trace
    // stops after segment 1.
    require(s.in(1).irs[0] == 1 && s.in(2).irs[0] == 1, "both with the arriving segment");
    require(s.in(1).act.al == 'r' && s.in(2).act.al == 't', "the following actions");
    require(tracer().irn == 1, "the branch ended at S");
  });
}

TEST(ActionSplit, InterferenceWhileOneIsPendingHere) {
  test_support::run_layout_child(
      "split_i_pending",
      [] {
        facing_mirrors("i(t)i(r)");
        lucetra::lq_trace();
        // The first i(t) fills columns 1 to 4. Its record is still waiting when the second trace
        // arrives and reads i(r), which draws the warning but does not keep the new record from
        // being made.
        require(layout().sf(1).k == 5, "the next hit reads the second i");
        lucetra::lq_trace();
        const auto& s = layout();
        require(s.npin == 2 && s.in(2).act.al == 'r' && s.in(2).isf == 1, "the new record is made anyway");
      },
      0, "Pending interference not yet finished!");
}

TEST(ActionSplit, BranchOrderWhileCavitiesAreTraced) {
  test_support::run_layout_child("split_order", [] {
    start_run();
    auto& s = layout();
    // Branches 1 .. 5: split inside a traced cavity (1) or not (0), already traced or not.
    struct B {
      int cavo, ire, irs;
    };
    // Branch 3 counts as traced because ire is not 0, and branch 4 has no split segment. With
    // ncmax = 1 the search passes 1, remembering it, and takes 2; once 2 is traced it finds no
    // other cavity branch and goes back to 1. With ncmax = 0 it passes 2, 3 and 4 and takes 5.
    const B branches[] = {{0, 0, 11}, {1, 0, 12}, {1, 7, 13}, {0, 0, 0}, {0, 0, 15}};
    s.nsb = 5;
    for (int i = 1; i <= 5; ++i) {
      // The table counts from 0 and the branch records from 1.
      s.sb(i).cavo = branches[i - 1].cavo, s.sb(i).ire = branches[i - 1].ire, s.sb(i).irs = branches[i - 1].irs;
    }
    lucetra::detail::trace_state t;
    t.ncmax = 1;
    t.isb = 0;
    require(lucetra::detail::next_split_beam(t) && t.isb == 2 && t.ir == 12, "inside a cavity: the cavity's branch");
    require(t.isb0 == 1, "the first untraced branch passed is remembered");
    // Marks branch 2 as traced by giving it an end segment, as the search passes over branches
    // with one.
    s.sb(2).ire = 8;
    require(lucetra::detail::next_split_beam(t) && t.isb == 1 && t.isb0 == 0, "past the last: back to it");
    // The search goes on behind the current branch, so branch 1, just taken, is not returned again
    // although its ire is still 0.
    t.ncmax = 0;
    require(lucetra::detail::next_split_beam(t) && t.isb == 5 && t.ir == 15,
            "outside cavities: cavity branches and a branch without a split segment are passed");
    require(!lucetra::detail::next_split_beam(t), "none left");
  });
}

TEST(ActionSplit, TotalInternalReflectionDropsTheSplitAtItsSegment) {
  test_support::run_layout_child(
      "split_tir",
      [] {
        start_run();
        add_beam({});
        const int c = add_component(1);
        add_surface({.comp = c, .x = 10, .y = 0, .normal = 0, .action = "t", .name = "# E"});
        // The beam meets H at 45 degrees, beyond the critical angle of glass of index 1.5 (about
        // 41.8 degrees). It turns upwards to T instead of passing, so both the split t and the
        // arriving beam's t become impossible.
        add_surface({.comp = c, .x = 20, .y = 0, .normal = 135, .half_aperture = 5, .action = "st", .name = "# H"});
        add_surface({.comp = c, .x = 20, .y = 10, .normal = -90, .action = "t", .name = "# T"});
        dump(20, 30, 90, 10, "# D1");
        close_layout();
        lucetra::lq_trace();
        const auto& s = layout();
        require(s.nsb == 0, "the split made at H disappeared");
        // The recorded action is r although the string asks for t. Segment 3 runs from H to T, and
        // segment 4 leaves through T to the dump.
        require(s.rs(3).act.al == 'r' && s.rs(4).s2 == 4, "reflected inside, out into the dump");
      },
      0, "Total internal reflection");
}

// ------------------------------------------------------------------------- pass-through surfaces

TEST(ActionPass, HSurfaceBetweenTwoOthers) {
  auto child = test_support::run_layout_child("pass_h", [] {
    start_run();
    add_beam({});
    add_surface(
        {.comp = add_component(-1), .x = 50, .y = 0, .normal = 0, .action = "ht", .name = "# H", .data_out = true});
    dump(100, 0, 0, 10, "# D1", true);
    close_layout();
    lucetra::lq_set({.output2 = "rs s2 act"});
    lucetra::lq_trace(1, "h.txt");
    const auto& s = layout();
    // An h does not end the segment, so the beam needs a single segment from the start to the dump
    // and no further number is used.
    require(s.rs(1).s2 == 2 && tracer().irn == 1, "the segment passes H and ends on the dump");
    require(s.sf(1).k == 2, "H's position advanced");
  });
  const auto rows = file_rows(child.file("h.txt"));
  // H asks for data output too, but only segments that end on a surface give a row; the one row
  // names surface 2, the dump.
  ASSERT_EQ(rows.size(), 1u) << child.file("h.txt");
  EXPECT_EQ(rows[0][1], "2");
  EXPECT_EQ(child.out().find("# H"), std::string::npos) << child.out();
}

TEST(ActionPass, CoincidentHSurfaceIsPassedWithoutASegment) {
  test_support::run_layout_child("pass_h_coincident", [] {
    start_run();
    add_beam({});
    const double dz = 0.5e-3;  // half the search tolerance in millimetres
    add_surface({.comp = add_component(-1), .x = 100, .y = 0, .normal = 0, .action = "t", .name = "# X"});
    // H lies within the search tolerance of X, so it is met at the same spot right after X. Its h
    // must be carried out there without a segment of zero length between the two.
    add_surface({.comp = add_component(-1), .x = 100 + dz, .y = 0, .normal = 0, .action = "hd", .name = "# H"});
    dump(200, 0, 0, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    const auto& s = layout();
    require(s.rs(1).s2 == 1 && s.rs(2).s2 == 3, "segments end on X and on the dump only");
    require(s.sf(2).k == 2, "H's position advanced");
  });
}

// ------------------------------------------------------------------------- requests and restart

TEST(ActionRequests, WantedHitsAndTheRestartOfASavedSegment) {
  auto child = test_support::run_layout_child(
      "requests_restart",
      [] {
        start_run();
        add_beam({});
        // With "rrd" the beam runs between A and B: segments 1, 3 and 5 end on A, 2 and 4 on B,
        // and the third hit of A ends the branch.
        add_surface({.comp = add_component(-1), .x = 100, .y = 0, .normal = 0, .action = "rrd", .name = "A"});
        mirror(-100, 0, 180, 10, "B");
        close_layout();
        // "A@2" asks for the second hit of A and "A@5" for a fifth that never comes, so the last
        // one found is saved instead. Z names no surface hit and leaves a record with irs = 0.
        lucetra::lq_trace(1, std::nullopt, nullptr, "A@2, A@5, Z");
        auto& s = layout();
        require(s.sr(1).irs == 3 && s.sr(1).nf == 2 && s.sr(1).k == 2, "the second hit, its action at column 2");
        require(s.sr(2).irs == 5 && s.sr(2).nf == 3 && s.sr(2).k == 4, "the last hit, after its d");
        require(s.sr(3).irs == 0, "no hit");
        std::fflush(stdout);
        // Makes beam 2 from the end of saved segment 3 and sets A back to the column it had at
        // that hit. The label Y was not saved and only draws a message.
        lucetra::input_c(std::nullopt, "A@2, Y");
        require(s.nb == 2 && std::abs(s.bm(2).x - 100) < 1e-9 && std::abs(s.bm(2).ag) < 1e-12, "starts at the end");
        require(rtrim(s.bm(2).nm) == " A" && s.sf(1).k == 2, "named after A, which resumes at column 2");
        require(std::abs(s.bm(2).w[0] - s.rs(3).w2[0]) < 1e-15 && s.bm(2).z[0] == 0.0, "the beam at the end");
        lucetra::lq_trace(2);
        const int first = s.bm(2).seg[0];
        // The new beam starts on A itself, so its first segment ends there at once. The r in
        // column 2 then sends it to B, and on its return the d in column 3 ends it, three segments
        // after the first.
        require(s.rs(first + 1).s2 == 1 && s.rs(first + 2).act.al == 'r', "A met at once reflects again");
        require(s.rs(first + 3).s2 == 1 && tracer().irn == first + 3, "then its d ends the branch");
      },
      0,
      (std::string("Only 3 hit\\(s\\) found at surface 'A@5'!  Last one saved\\.(.|\n)*") +
       "No hit found at surface 'Z'!(.|\n)*No saved ray segment found with label 'Y'!")
          .c_str());
  EXPECT_NE(child.out().find("\n\nRestart ray segment 3 saved as 'A@2'"), std::string::npos) << child.out();
}

}  // namespace
