// Text builders of the FINESSE file and the cavity-line hooks, from plain values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/export/detail/kat_cavities.hpp"
#include "lucetra/export/detail/kat_lines.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/lucetra/export/kat_checker.hpp"

namespace {

using namespace lucetra::detail;

// Cases sit on both sides of each step: 38 characters need 40 and still get column 40, while 39
// need 41 and go to 48. At least one padding blank thus always precedes the " #" text.
TEST(KatLines, CommentColumn) {
  struct Case { std::size_t n; std::size_t column; };
  // Column max(40, 8 * ceiling((n + 2) / 8)): a multiple of 8, at least 40 and n + 2.
  const Case cases[] = {{0, 40}, {10, 40}, {38, 40}, {39, 48}, {46, 48}, {47, 56}, {150, 152}};
  for (const auto& c : cases) {
    const std::string line = with_comment(std::string(c.n, 'x'), " #label");
    // The index of the blank before "#" plus one is the column here, the same measure that the
    // checker's problems() takes; "#" itself stands one further right.
    EXPECT_EQ(line.find(" #") + 1, c.column) << c.n;
    // Even the 150-character case keeps its label whole: the blank is at index 151, and seven
    // characters from there end at 158, below the cut at 160.
    EXPECT_EQ(line.substr(line.size() - 7), " #label") << c.n;
  }
  // Cut at 160 characters, without trailing blanks.
  EXPECT_EQ(with_comment(std::string(150, 'x'), " #" + std::string(20, 'c')).size(), 160u);
  // A blank label leaves the bare mark: 3 characters and 37 blanks put the last blank at column
  // 40, and the blanks after "#" are trimmed.
  EXPECT_EQ(with_comment("m a", " #   "), "m a" + std::string(37, ' ') + "#");
}

// The whole name is held to 32 characters, extension included, and is cut at its end: 28
// characters plus ".kat" fit, 29 lose the "t", and 31 keep only the dot. The beam number enters
// only the default name. The fixtures' written_kat finds the exported file through this same
// function, passing "" when no name was given.
TEST(KatLines, FileNames) {
  struct Case { const char* what; const char* file; const char* psout; int ib; const char* want; };
  const Case cases[] = {
      {"plain name", "out", "t", 1, "out.kat"},
      {"extension dropped and added", "out.kat", "t", 1, "out.kat"},
      {"inner dots stay", "a.b.kat", "t", 1, "a.b.kat"},
      {"another extension stays", "x.kat2", "t", 1, "x.kat2.kat"},
      {"left-adjusted", "   out.kat   ", "t", 1, "out.kat"},
      {"default from the stem and the beam", "", "tov6_zuzire", 2, "tov6_zuzire_2.kat"},
      {"blank is the default", "    ", "tov6_zuzire                     ", 2, "tov6_zuzire_2.kat"},
      {"long name loses its extension's end", "abcdefghijklmnopqrstuvwxyz01234", "t", 1,
       "abcdefghijklmnopqrstuvwxyz01234."},
      {"29 characters", "abcdefghijklmnopqrstuvwxyz012", "t", 1, "abcdefghijklmnopqrstuvwxyz012.ka"},
      {"28 characters fit", "abcdefghijklmnopqrstuvwxyz01", "t", 1, "abcdefghijklmnopqrstuvwxyz01.kat"},
      {"control characters", "a\nb\tc", "t", 1, "a_b_c.kat"},
      {"control characters in the stem", "", "p\x1bq", 3, "p_q_3.kat"},
  };
  for (const auto& c : cases) EXPECT_EQ(kat_file_name(c.file, c.psout, c.ib), c.want) << c.what;
}

TEST(KatLines, NumbersUnderTheLastingFormat) {
  // The result is dropped because the call is made for the format it leaves in force; the texts
  // expected of kat_real below depend on it, so it has to come first.
  qvutil::r2c(1.0, std::nullopt, "E0*10");
  struct Case { double x; const char* want; };
  const Case cases[] = {{0.0, "0"}, {-0.0, "0"}, {1.0, "1.E0"}, {1e-3, "1.E-3"}, {-2.5, "-2.5E0"},
                        {1.064e-6, "1.064E-6"}, {45.0, "45.E0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kat_real(c.x), c.want) << c.x;
    // The text must also be read whole by strtod, since the checker rejects a field with anything
    // left over.
    EXPECT_TRUE(kat_check::is_number(kat_real(c.x))) << c.x;
  }
  // An index is written without an exponent, so 1.0 gives "1." here but "1.E0" from kat_real.
  EXPECT_EQ(kat_index(1.0), "1.");
  EXPECT_EQ(kat_index(1.5), "1.5");
}

// Keys and nodes are cut at 8 characters, so "sf" plus a key stays within the checker's 10 for
// names. 1234567 with re-use 1 just fits as "1234567A"; 12345678 leaves no room for the letter. A
// node also spends one character on its "n", so "1234567A" with port w loses both letters.
TEST(KatLines, NamesAndNodes) {
  EXPECT_EQ(component_key(12, 0), "12");
  EXPECT_EQ(component_key(12, 1), "12A");
  EXPECT_EQ(component_key(12, 2), "12B");
  EXPECT_EQ(component_key(1234567, 1), "1234567A");
  EXPECT_EQ(component_key(12345678, 1), "12345678");
  EXPECT_EQ(component_name("12A"), "sf12A");
  EXPECT_EQ(node_name("12A", 'f'), "n12Af");
  EXPECT_EQ(node_name("1234567A", 'w'), "n1234567");
  EXPECT_EQ(laser_node(0), "n0");
  EXPECT_EQ(laser_node(123456789), "n1234567");
  EXPECT_EQ(std::string({mirror_letter(1), mirror_letter(2)}), "fb");
  // Port numbers 1 to 4 stand for w, n, e, s in this order; the cavity hooks below take the same
  // numbers.
  EXPECT_EQ(std::string({splitter_letter(1), splitter_letter(2), splitter_letter(3), splitter_letter(4)}), "wnes");
}

TEST(KatLines, Comments) {
  // The first character of a label is its side mark: "#" gives {p}, "+" and "-" give {s}. The flag
  // tells whether the end is a surface; when false, as for a frame, no side is added. Control
  // characters are dropped here, whereas file names turn them into "_".
  struct Case { const char* what; std::string got; const char* want; };
  const Case cases[] = {
      {"space between labels", space_comment("# M1", "+ M2", true), " # M1{p} -> M2{s}"},
      {"empty start label", space_comment("                ", "# D", true), " # {p} -> D{p}"},
      {"empty end label", space_comment("# A", "#", true), " # A{p} -> {p}"},
      {"negative end surface", space_comment("- A", "# frame", false), " # A{s} -> frame"},
      {"component", component_comment("# M1   ", true), " # M1{p}"},
      {"empty component label", component_comment("-", true), " # {s}"},
      {"beam name without its mark", beam_comment("#laser>>  "), " #laser"},
      {"label loses control characters", component_comment("# a\x07" "b", true), " # ab{p}"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The builders take numbers as finished text and only place them, so formatting errors cannot show
// up here. The laser and splitter builders add a fixed 0 themselves: for the splitter it stands
// between the second coefficient and the angle.
TEST(KatLines, Lines) {
  EXPECT_EQ(laser_line("1.E0", "n0"), "l i1 1.E0 0 n0");
  EXPECT_EQ(gauss_line("n0", "1.E-3", "0", "2.E-3", "5.E-3"), "gauss g1 i1 n0 1.E-3 0 2.E-3 5.E-3");
  EXPECT_EQ(space_line(7, "1.E0", "1.5", "n3b", "n4f"), "s rs7 1.E0 1.5 n3b n4f");
  EXPECT_EQ(mirror_line("sf3", "990.E-3", "10.E-3", "0", "n3f", "dump"), "m sf3 990.E-3 10.E-3 0 n3f dump");
  // A dump is written as a mirror whose three numbers are 0 and whose back node is "dump", which
  // the checker does not count as a joined node.
  EXPECT_EQ(dump_line("sf4", "n4f"), "m sf4 0 0 0 n4f dump");
  EXPECT_EQ(splitter_line("sf5", "500.E-3", "500.E-3", "45.E0", "n5w", "n5n", "n5e", "n5s"),
            "bs sf5 500.E-3 500.E-3 0 45.E0 n5w n5n n5e n5s");
  EXPECT_EQ(radius_line("sf5", "-1.E0", "0"), "attr sf5 Rcx -1.E0 Rcy 0");
  EXPECT_EQ(lambda_line("1.064E-6"), "lambda 1.064E-6");
}

TEST(KatLines, CavityTexts) {
  const std::string line = cavity_line("12", "sf3", "n3b");
  EXPECT_EQ(line, "cav cavity12 sf3 n3b");
  EXPECT_EQ(cavity_append(line, "sf4", "n4f"), "cav cavity12 sf3 n3b sf4 n4f");
  // A restart keeps only "cav" and the cavity's name; all pairs after them give way to the new
  // one.
  EXPECT_EQ(cavity_restart("cav cavity12 sf3 n3b sf4 n4f", "sf9", "n9f"), "cav cavity12 sf9 n9f");
  // The pair comes with its leading blank, ready to be joined to a line's head.
  EXPECT_EQ(cavity_first_pair("cav cavity2 sf3 n3e sf3 n3s"), " sf3 n3e");
  // Cavity lines are cut at 80 characters: 78 plus the 7 of " sf1 n1" would make 85.
  EXPECT_EQ(cavity_append(std::string(78, 'c'), "sf1", "n1").size(), 80u);
}

// The mark counts in either case and with trailing blanks, but only from the first column and with
// nothing else on the record.
TEST(KatLines, EndOfCommands) {
  struct Case { const char* record; bool eod; };
  const Case cases[] = {{"EOD", true},   {"eod", true},     {"EoD   ", true}, {" EOD", false},
                        {"EODX", false}, {"EOD x", false},  {"EO", false},    {"", false}};
  for (const auto& c : cases) EXPECT_EQ(is_eod(c.record), c.eod) << "'" << c.record << "'";
}

// Only the first parentheses count, blanks around the number are allowed, and at most six digits
// are kept. Anything else inside, or a ")" before the "(", gives no build.
TEST(KatLines, BuildNumbers) {
  struct Case { const char* line; std::optional<int> build; };
  const Case cases[] = {{"FINESSE 2.0 (3362) test", 3362}, {"x ( 3361 ) (9)", 3361}, {"(1234567)", 123456},
                        {"FINESSE 2.0 test", std::nullopt}, {"()", std::nullopt},   {"(beta)", std::nullopt},
                        {") (12)", std::nullopt},           {"", std::nullopt},     {"(12 34)", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(kat_build(c.line), c.build) << c.line;
}

// The word "lambda", in lower case, may stand anywhere before a "#", and the first number after it
// is taken. A Fortran "d" exponent is read like "e".
TEST(KatLines, KatIniWavelengths) {
  struct Case { const char* record; std::optional<double> lambda; };
  const Case cases[] = {{"lambda 1.064e-6", 1.064e-6},
                        {"lambda 1.0e-6 # old", 1.0e-6},
                        {"  \t# lambda 1.55e-6", std::nullopt},
                        {"#lambda 1.55e-6", std::nullopt},
                        {"lambda", std::nullopt},
                        {"lambda # 1e-6", std::nullopt},
                        {"lambda abc", std::nullopt},
                        {"lambda 1.55d-6", 1.55e-6},
                        {"my lambda 2e-6 3e-6", 2e-6},
                        {"Lambda 2e-6", std::nullopt},
                        {"power 3", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(katini_lambda(c.record), c.lambda) << c.record;
}

TEST(KatLines, OptionWords) {
  EXPECT_EQ(option_words("  -c   --noheader\t-x "), (std::vector<std::string>{"-c", "--noheader", "-x"}));
  EXPECT_TRUE(option_words("   ").empty());
}

// ---------------------------------------------------------------- cavity hooks

TEST(KatCavityHooks, LinearCavityFromATransmittingStartMirror) {
  // The hooks are called in the order in which light meets the components, and this object carries
  // the unfinished lines from one call to the next.
  KatCavities c;
  cav_transmitting_mirror(c, true, "sf1", "n1f");  // no line open: nothing
  cav_start_at_mirror(c, 1, "sf1", "n1b");
  cav_reflecting_mirror(c, "sf2", "n2f");
  const KatCavityEnd end = cav_end(c);
  EXPECT_EQ(end.lines, std::vector<std::string>{"cav cavity1 sf1 n1b sf2 n2f"});
  EXPECT_FALSE(end.not_respected);
}

TEST(KatCavityHooks, EndMirrorWithReflectionAndTransmissionCloses) {
  KatCavities c;
  cav_start_at_mirror(c, 3, "sf1", "n1b");
  cav_transmitting_mirror(c, false, "sf2", "n2f");  // "t" alone does not close
  // The field `open` holds the one-based number of the line still waiting for its end, so 1 shows
  // that the first line was left open.
  EXPECT_EQ(c.open, 1);
  cav_transmitting_mirror(c, true, "sf2", "n2f");
  cav_reflection_at_transmitting_mirror(c, "sf2", "n2f");  // no restart pending: nothing
  EXPECT_EQ(cav_end(c).lines, std::vector<std::string>{"cav cavity3 sf1 n1b sf2 n2f"});
}

TEST(KatCavityHooks, RingAtASplitterIsCompleteAtOnce) {
  KatCavities c;
  // The line is written whole at once, from port 3 (e) to its partner 4 (s), but stays counted in
  // `restarts` until light comes back at that partner. The partner is the return value; without a
  // cavity number nothing is started.
  EXPECT_EQ(cav_splitter_start(c, 2, 7, "sf7", "n7e", "7", 3), 4);
  EXPECT_EQ(cav_splitter_start(c, std::nullopt, 7, "sf7", "n7e", "7", 3), std::nullopt);
  EXPECT_EQ(c.restarts, 1);
  cav_return_to_known_port(c, 7, 2);  // another port: no match
  EXPECT_EQ(c.restarts, 1);
  cav_return_to_known_port(c, 7, 4);
  EXPECT_EQ(c.restarts, 0);
  EXPECT_TRUE(c.records.empty());
  EXPECT_EQ(cav_end(c).lines, std::vector<std::string>{"cav cavity2 sf7 n7e sf7 n7s"});
  // The partner pairs w with n and e with s.
  KatCavities d;
  EXPECT_EQ(cav_splitter_start(d, 1, 7, "sf7", "n7n", "7", 2), 1);
  EXPECT_EQ(cav_splitter_start(d, 1, 7, "sf7", "n7w", "7", 1), 2);
  EXPECT_EQ(cav_splitter_start(d, 1, 7, "sf7", "n7s", "7", 4), 3);
}

TEST(KatCavityHooks, SecondArmIsCopiedAndDroppedAtADump) {
  KatCavities c;
  cav_start_at_mirror(c, 1, "sf1", "n1b");
  cav_splitting_splitter(c, std::nullopt, 5, 3);  // record (5, 2, line 1)
  // The state in `splitter` moves from 1, the first arm under way, to 2 once that arm is closed,
  // and to 3 when the second arm gets its own line.
  EXPECT_EQ(c.splitter, 1);
  cav_reflecting_mirror(c, "sf6", "n6f");         // closes line 1, state 2
  EXPECT_EQ(c.splitter, 2);
  cav_leaving_recorded_port(c, 5, 1);             // another port: nothing
  EXPECT_EQ(c.lines.size(), 1u);
  cav_leaving_recorded_port(c, 5, 2);
  ASSERT_EQ(c.lines.size(), 2u);
  EXPECT_EQ(c.lines[1], "cav cavity1A sf1 n1b");
  EXPECT_EQ(c.splitter, 3);
  EXPECT_EQ(c.open, 2);
  // Copying the state lets both outcomes start from the same point: a mirror closes the second
  // arm, while a dump removes its line and leaves the first arm's untouched.
  KatCavities closed = c;
  cav_reflecting_mirror(closed, "sf8", "n8f");
  EXPECT_EQ(cav_end(closed).lines,
            (std::vector<std::string>{"cav cavity1 sf1 n1b sf6 n6f", "cav cavity1A sf1 n1b sf8 n8f"}));
  cav_dump(c);
  EXPECT_EQ(cav_end(c).lines, std::vector<std::string>{"cav cavity1 sf1 n1b sf6 n6f"});
}

TEST(KatCavityHooks, OpenLineAtTheEndIsSetAside) {
  KatCavities c;
  cav_start_at_mirror(c, 1, "sf1", "n1b");
  const KatCavityEnd end = cav_end(c);
  // The unfinished line is kept as a comment: the checker skips it, but walk_lines in the fixtures
  // still returns "#cav" lines.
  EXPECT_EQ(end.not_respected, 1);
  EXPECT_EQ(end.lines, std::vector<std::string>{"#cav cavity1 sf1 n1b ## not respected ##"});
  KatCavities none;
  EXPECT_TRUE(cav_end(none).lines.empty());
}

TEST(KatCavityHooks, RestartAtAReflectingMirror) {
  KatCavities c;
  // This writes "sf4 n4n sf4 n4w" with a restart pending. A mirror met before light returns to the
  // splitter replaces both pairs by its own and opens the line again, so it still needs an end.
  cav_splitter_start(c, 1, 4, "sf4", "n4n", "4", 2);
  cav_reflecting_mirror(c, "sf9", "n9f");  // no line open: the last line restarts here
  EXPECT_EQ(c.restarts, 0);
  EXPECT_EQ(c.open, 1);
  EXPECT_EQ(c.lines[0], "cav cavity1 sf9 n9f");
}

}  // namespace
