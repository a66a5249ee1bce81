// The FINESSE exporter's entries and last steps: checks, file names, extra commands, the
// lasting number format, kat.ini, the build of kat, the wavelength line and the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lucetra/export/finesse_fixtures.hpp"

namespace {

using namespace finesse_fixtures;

// The comparison takes the whole line, so a wavelength line that was commented out or carries a
// trailing comment does not count as found.
bool has_line(const std::string& file, const std::string& line) {
  for (const auto& l : file_lines(file))
    if (l == line) return true;
  return false;
}

// Files with the extension .kat in the working directory.
int kat_files() {
  // Only the working directory itself is searched, not its subfolders, and the last extension
  // decides: x.kat2.kat counts, while a name cut to end in .ka does not.
  int n = 0;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".kat") ++n;
  return n;
}

// One command that is not blank. An export that ends up with no extra commands does not start kat,
// so the tests that expect a run, or rule out another reason for its absence, pass this.
const std::vector<std::string> one_command{"noxaxis"};

TEST(FinesseEntry, ExportBeforeATrace) {
  run_layout_child("fe_no_trace", [] {
    no_kat();
    TracedLayout L;
    // A surface and a beam but no hit: the layout is complete, yet holds no traced segment.
    L.surface({.x = 100});
    L.beam(0, 0, 0, "b");
    checked_finesse_c({.cmds = one_command});
    EXPECT_EQ(kat_files(), 0);
  }, 0, "ERROR in LQ_FINESSE.*LQ_TRACE must be called first!  LQ_FINESSE skipped.");
}

TEST(FinesseEntry, RefusedRangesLeaveNoFile) {
  run_layout_child("fe_refused", [] {
    no_kat();
    TracedLayout L;
    chain(L);
    auto& s = TracedLayout::store();
    // The beam store and its count are raised by hand, since both must agree for beam 2 to exist.
    // Without a hit it has no segments, which separates "not yet traced" (2) from "no initial
    // beam" (0 and 3).
    s.bm = lucetra::alloc_bm(s.bm);  // beam 2, never traced
    ++s.nb;
    checked_finesse_c({.ib = 0, .file = "a"});
    checked_finesse_c({.ib = 3, .file = "b"});
    checked_finesse_c({.ib = 2, .file = "c"});
    checked_finesse_c({.ib = 2, .rs1 = 1, .rs2 = 3, .file = "c2"});  // an explicit range does not trace it
    // The chain has three segments, so 4 is the first start past the end. A start out of range
    // refuses the export, whereas an end out of range is only cut back with a warning.
    checked_finesse_c({.rs1 = 4, .file = "d"});
    checked_finesse_c({.file = "missing/folder/e"});
    EXPECT_EQ(kat_files(), 0);
    // The exporter must not create the folders of a path that it cannot open.
    EXPECT_FALSE(fs::exists("missing"));
  }, 0,
  "There is no initial beam 0 !  LQ_FINESSE skipped.*There is no initial beam 3 !  LQ_FINESSE skipped.*"
  "Initial beam 2 not yet traced!  LQ_FINESSE skipped.*Initial beam 2 not yet traced!  LQ_FINESSE skipped.*"
  "There are only 3 ray segments!  LQ_FINESSE skipped.*"
  "File \"missing/folder/e.kat\" cannot be opened for writing!  LQ_FINESSE skipped.");
}

TEST(FinesseEntry, SegmentRanges) {
  run_layout_child("fe_ranges", [] {
    no_kat();
    TracedLayout L;
    chain(L);
    // Both ends are clamped to the traced segments: a start of 0 becomes 1 and an end of 99
    // becomes 3, so the two files must be equal byte for byte.
    checked_finesse_c({.rs1 = 0, .file = "zero"});
    checked_finesse_c({.rs2 = 99, .file = "long"});
    EXPECT_EQ(read_file("zero.kat"), read_file("long.kat"));
    EXPECT_EQ(codes(walk_lines("zero.kat")).size(), 6u);
    // rs1 > rs2: header, laser and gauss lines from rs1, no segment lines.
    checked_finesse_c({.rs1 = 3, .rs2 = 2, .file = "empty"});
    const auto lines = file_lines("empty.kat");
    // Three header lines, then the laser at index 3 and its gauss line at index 4. Segment 3
    // starts at surface 2, so the laser sits on node n2 rather than n0.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(code(lines[3]), "l i1 2.E0 0 n2");
    // The code part is padded to 39 characters, so the label comment starts at that fixed column.
    // On a shorter line substr would throw.
    EXPECT_EQ(lines[3].substr(39), " # M2");
    EXPECT_EQ(lines[4], "gauss g1 i1 n2 500.E-6 0 500.E-6 0");
    expect_valid_kat("empty.kat", 1, 3, 2);
  }, 0, "WARNING from LQ_FINESSE.*There are only 3 ray segments!\n");
}

TEST(FinesseEntry, FileNames) {
  run_layout_child("fe_names", [] {
    no_kat();
    TracedLayout L("mm", "tov6_zuzire");
    chain(L);
    L.beam(0, 0, 0, "second");
    // The hit gives the second beam a segment of its own; without one its export would be refused
    // as not yet traced.
    L.hit({.sf = 3});
    struct Case { std::optional<std::string> file; int ib; const char* want; };
    // A name that ends in .kat is kept, and any other gets .kat added, even x.kat2. Without a name
    // the layout's own name and the beam number are used. The last name has 29 characters, 33 with
    // the extension, and is cut to 32, which leaves .ka.
    const Case cases[] = {{"out", 1, "out.kat"},
                          {"a.b.kat", 1, "a.b.kat"},
                          {"x.kat2", 1, "x.kat2.kat"},
                          {std::nullopt, 2, "tov6_zuzire_2.kat"},
                          {"abcdefghijklmnopqrstuvwxyz012", 1, "abcdefghijklmnopqrstuvwxyz012.ka"}};
    for (const auto& c : cases) {
      checked_finesse_c({.ib = c.ib, .file = c.file});
      EXPECT_TRUE(fs::exists(c.want)) << c.want;
    }
    const std::string first = read_file("out.kat");
    // The same target as the first case, now with its extension written out. The file is replaced,
    // not appended to, so its text stays the same.
    checked_finesse_c({.file = "out.kat"});
    EXPECT_EQ(read_file("out.kat"), first);
    EXPECT_EQ(kat_files(), 4);  // and the one cut to ".ka"
  }, 0, "");
}

TEST(FinesseEntry, SecondExportIsTheSameAndTheFormatLasts) {
  run_layout_child("fe_again", [] {
    no_kat();
    TracedLayout L;
    L.beam(0, 0, 0, "b");
    const int k1 = L.surface({.x = 100, .ac = "rt", .label = "IN", .R = 0.9, .T = 0.1});
    const int k2 = L.surface({.x = 200, .ac = "r", .label = "END", .R = 1});
    const int start = L.hit({.sf = k1});
    L.hit({.sf = k2, .act = 't', .parent = 0});
    L.cavity(start);
    // The export switches the number format that r2c uses and leaves it switched. The value is
    // therefore read before and after the first export, and the second export, which starts from
    // the changed format, must still write the same file.
    EXPECT_EQ(std::string(qvutil::trim_right(qvutil::r2c(0.5))), "0.50");
    checked_finesse_c({.file = "one"});
    EXPECT_EQ(std::string(qvutil::trim_right(qvutil::r2c(0.5))), "500.E-3");
    checked_finesse_c({.file = "two"});
    EXPECT_EQ(read_file("one.kat"), read_file("two.kat"));
    EXPECT_NE(read_file("one.kat").find("cav cavity1 sf1 n1b sf2 n2f"), std::string::npos);
  }, 0, "");
}

TEST(FinesseEntry, ExtraCommandsFromAnArray) {
  run_layout_child("fe_cmds", [] {
    fake_kat("3362");
    TracedLayout L;
    chain(L);
    // Blank entries are dropped and count as no commands. The wavelength line is still written,
    // because it depends on the build of kat and not on the commands.
    checked_finesse_c({.cmds = std::vector<std::string>{"   ", ""}, .file = "blank"});
    EXPECT_FALSE(fs::exists("kat.log"));  // nothing written, nothing run
    EXPECT_EQ(file_lines("blank.kat").back(), "lambda 1.064E-6");
    checked_finesse_c({.cmds = std::vector<std::string>{"  pd p1 n3f   ", "", "noxaxis"}, .file = "cmds"});
    const auto lines = file_lines("cmds.kat");
    ASSERT_GE(lines.size(), 3u);
    // Leading blanks of a command are kept, trailing ones are gone, and the empty entry between
    // the two commands leaves no line. The wavelength line comes after them.
    EXPECT_EQ(lines[lines.size() - 3], "  pd p1 n3f");
    EXPECT_EQ(lines[lines.size() - 2], "noxaxis");
    EXPECT_EQ(lines.back(), "lambda 1.064E-6");
    // The log gets "call" for each run and then one line for each argument; asking kat for its
    // version leaves no entry.
    EXPECT_EQ(read_file("kat.log"), "call\ncmds.kat\n");
    expect_valid_kat("cmds.kat");
  }, 0, "");
}

TEST(FinesseEntry, ExtraCommandsFromAFileUpToEod) {
  run_layout_child("fe_eod", [] {
    no_kat();
    // Only a record that is EOD in any case, with nothing but trailing blanks, ends the commands:
    // here "eOd   ". A leading blank, or more text after the word, makes it an ordinary record,
    // and "pd after n1" is never reached.
    test_support::write_file("cmds.txt", "noxaxis\n EOD\nEOD x\nEODx\neOd   \npd after n1\n");
    TracedLayout L;
    chain(L);
    // The records are written as they stand, FINESSE commands or not: only the model is checked.
    lucetra::finesse_f("  cmds.txt", {.file = "eod"});
    expect_placed_kat("eod.kat");
    const auto lines = file_lines("eod.kat");
    // Without kat no wavelength line follows, so the commands are the last lines of the file.
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"noxaxis", " EOD", "EOD x", "EODx"}));
    // From an open unit, from its current position.
    const int unit = qvutil::gun();
    ASSERT_TRUE(qvutil::open_unit(unit, "cmds.txt", "r"));
    std::string skipped;
    // Reading one record moves the unit past "noxaxis". The export must go on from there and not
    // rewind, so its first command is " EOD".
    qvutil::read_record(unit, skipped);
    lucetra::finesse(unit, {.file = "unit"});
    expect_placed_kat("unit.kat");
    const auto u = file_lines("unit.kat");
    EXPECT_EQ(std::vector<std::string>(u.end() - 3, u.end()), (std::vector<std::string>{" EOD", "EOD x", "EODx"}));
    qvutil::close_unit(unit);
    // A unit that is not open gives no commands.
    checked_finesse(unit, {.file = "closed"});
    // The file ends with the last component of the chain, with no command after it.
    EXPECT_EQ(file_lines("closed.kat").back().rfind("m sf3", 0), 0u);
  }, 0, "");
}

TEST(FinesseEntry, MissingCommandFile) {
  run_layout_child("fe_missing", [] {
    fake_kat("3362");
    TracedLayout L;
    chain(L);
    // A command file that cannot be opened is reported, but the model is still written, just as
    // with a blank file name. As no commands were read, kat is not run although it is available.
    checked_finesse_f("nothere.txt", {.file = "m"});
    checked_finesse_f("   ", {.file = "blank"});
    EXPECT_TRUE(fs::exists("m.kat"));
    EXPECT_EQ(read_file("m.kat"), read_file("blank.kat"));
    EXPECT_FALSE(fs::exists("kat.log"));
  }, 0, "File \"nothere.txt\" not found or cannot be opened!");
}

// ---------------------------------------------------------------- kat.ini, the build, the run

struct RunCase {
  const char* what;
  const char* build;
  const char* katini;                  // "" none
  // When this is false, the export must instead ask for the default wavelength in kat.ini to be
  // changed.
  bool lambda_line;
  bool runs;
};

TEST(FinesseRun, WavelengthLineAndRunByBuildAndKatIni) {
  // Build 3362 takes the wavelength line whatever kat.ini says. Build 3361 gets the line and the
  // run only if the last wavelength in kat.ini that is not commented out matches that of the
  // layout. The match is relative: 1.0645e-6 is off by about 0.05 percent and passes, 1.55e-6 does
  // not.
  const RunCase cases[] = {
      {"new build, other wavelength", "3362", "lambda 1.55e-6\n", true, true},
      {"old build, same wavelength", "3361", "lambda 1.064e-6\n", true, true},
      {"old build, other wavelength", "3361", "lambda 1.55e-6\n", false, false},
      {"old build, last line wins", "3361", "lambda 1.0e-6 # old\nlambda 1.064e-6\n", true, true},
      {"old build, commented line passed over", "3361", "lambda 1.064e-6\n  # lambda 1.55e-6\n", true, true},
      {"old build, a later line overrides", "3361", "lambda 1.064e-6\nlambda 1.55e-6\n", false, false},
      {"old build, no wavelength read", "3361", "power 1\n", false, false},
      {"within the relative tolerance", "3361", "lambda 1.0645e-6\n", true, true},
  };
  for (const auto& c : cases) {
    auto child = run_layout_child("fr_table", [&c] {
      fake_kat(c.build, c.katini);
      TracedLayout L;
      chain(L);
      checked_finesse_c({.cmds = one_command, .file = "w"});
      EXPECT_EQ(has_line("w.kat", "lambda 1.064E-6"), c.lambda_line) << c.what;
      EXPECT_EQ(fs::exists("kat.log"), c.runs) << c.what;
      expect_valid_kat("w.kat");
    }, 0, c.lambda_line ? "" : "Before running w.kat change default wavelength in 'kat.ini' to 1.064E-6 !");
  }
}

TEST(FinesseRun, DefaultsFileFromKatini) {
  run_layout_child("fr_katini", [] {
    fake_kat("3361", "");
    fs::create_directories("conf");
    test_support::write_file("conf/my.ini", "lambda 1.064e-6\n");
    ::setenv("KATINI", "conf/my.ini", 1);
    TracedLayout L;
    chain(L);
    checked_finesse_c({.cmds = one_command, .file = "k"});
    // An old build gets this line only after a matching wavelength was read, so the line shows
    // that the file named by KATINI was used.
    EXPECT_TRUE(has_line("k.kat", "lambda 1.064E-6"));
    EXPECT_TRUE(fs::exists("kat.log"));
  }, 0, "");
}

TEST(FinesseRun, NoDefaultsFile) {
  run_layout_child("fr_no_ini", [] {
    fake_kat("3362", "");
    TracedLayout L;
    chain(L);
    checked_finesse_c({.cmds = one_command, .file = "n"});
    // The build alone decides on the wavelength line, but the run also needs a defaults file: the
    // line is there and the run is not.
    EXPECT_TRUE(has_line("n.kat", "lambda 1.064E-6"));
    EXPECT_FALSE(fs::exists("kat.log"));
  }, 0, "WARNING from LQ_FINESSE.*FINESSE defaults file 'kat.ini' not found!");
}

TEST(FinesseRun, NoUsableKat) {
  struct Case { const char* what; int how; };
  const Case cases[] = {{"not on PATH", 0}, {"version status 1", 1}, {"no build number", 2}};
  for (const auto& c : cases) {
    run_layout_child("fr_no_kat", [&c] {
      if (c.how == 0) no_kat();
      if (c.how >= 1) fake_kat(c.how == 2 ? "beta" : "3362");
      if (c.how == 1) ::setenv("FAKE_KAT_VERSION_STATUS", "1", 1);
      // A matching kat.ini is in place, so only the unusable kat can be the reason for the missing
      // line and run. All three cases end in the same warning.
      test_support::write_file("kat.ini", "lambda 1.064e-6\n");
      TracedLayout L;
      chain(L);
      checked_finesse_c({.cmds = one_command, .file = "x"});
      EXPECT_FALSE(has_line("x.kat", "lambda 1.064E-6")) << c.what;
      EXPECT_FALSE(fs::exists("kat.log")) << c.what;
    }, 0, "WARNING from LQ_FINESSE.*No path to FINESSE executable 'kat'!");
  }
}

TEST(FinesseRun, FailingRunsAreReported) {
  run_layout_child("fr_status", [] {
    fake_kat("3362", "lambda 1.064e-6\n", 2);
    TracedLayout L;
    chain(L);
    checked_finesse_c({.cmds = one_command, .file = "s"});
    // A failed run is reported, but the exported file stays.
    EXPECT_TRUE(fs::exists("s.kat"));
  }, 0, "ERROR in LQ_FINESSE.*FINESSE returned with error code 2");
  run_layout_child("fr_signal", [] {
    fake_kat("3362");
    ::setenv("FAKE_KAT_SIGNAL", "9", 1);
    TracedLayout L;
    chain(L);
    // A kat killed by a signal is reported as 128 plus the signal number: 128 + 9 = 137.
    checked_finesse_c({.cmds = one_command, .file = "s"});
  }, 0, "FINESSE returned with error code 137");
}

TEST(FinesseRun, ArgumentsReachKatAsGiven) {
  auto child = run_layout_child("fr_args", [] {
    fake_kat("3362");
    // A file of the user with this name must survive the version query unchanged.
    test_support::write_file("katversion", "mine\n");
    TracedLayout L;
    chain(L);
    checked_finesse_c({.cmds = one_command, .file = "a", .opts = "-c"});
    // Options are split at blanks and tabs, with none left over at either end, so kat gets -c and
    // --x as two arguments.
    checked_finesse_c({.cmds = one_command, .file = "b", .opts = "  -c \t --x  "});
    // A file name that starts with a dash reaches kat as ./-dash.kat, so that it cannot be taken
    // for an option.
    checked_finesse_c({.cmds = one_command, .file = "-dash"});
    // The name must arrive as one argument with no shell reading it; otherwise the touch commands
    // in it would create the files pwned and p2.
    checked_finesse_c({.cmds = one_command, .file = "a b;$(touch pwned)`touch p2`"});
    EXPECT_EQ(read_file("katversion"), "mine\n");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("p2"));
    EXPECT_TRUE(fs::exists("a b;$(touch pwned)`touch p2`.kat"));
  }, 0, "");
  EXPECT_EQ(child.file("kat.log"),
            "call\n-c\na.kat\ncall\n-c\n--x\nb.kat\ncall\n./-dash.kat\ncall\na b;$(touch pwned)`touch p2`.kat\n");
}

TEST(FinesseRun, NoVersionFileAppears) {
  auto child = run_layout_child("fr_no_version_file", [] {
    fake_kat("3362");
    TracedLayout L;
    chain(L);
    checked_finesse_c({.cmds = one_command, .file = "v"});
  }, 0, "");
  EXPECT_FALSE(fs::exists(child.dir + "/katversion"));
  // The log proves that kat did run, without which the absence of katversion would show nothing.
  EXPECT_TRUE(fs::exists(child.dir + "/kat.log"));
}

TEST(FinesseRun, WavelengthOfAMetreLayout) {
  run_layout_child("fr_metre", [] {
    fake_kat("3362");
    // With metres as the unit, 0.5 is written as 500.E-3, while the wavelength line is the same as
    // for a layout in millimetres.
    TracedLayout L("m");
    L.beam(0, 0, 0, "b", 1.0, 0.001);
    const int k = L.surface({.x = 0.5, .ac = "d"});
    L.hit({.sf = k, .w = 0.001});
    checked_finesse_c({.file = "m"});
    EXPECT_TRUE(has_line("m.kat", "lambda 1.064E-6"));
    EXPECT_EQ(code(walk_lines("m.kat").at(0)), "s rs1 500.E-3 1. n0 n1f");
  }, 0, "");
}

}  // namespace
