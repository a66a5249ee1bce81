// The plot defaults file: every key, arrays whole or by element, case, comments and other
// groups, the change of the length unit, standard input, the home file and the fatal
// read errors.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/plot_child.hpp"

namespace {

using test_support::messages_of;
using test_support::Messages;
using test_support::PsCapture;
using Settings = std::map<std::string, std::string>;

qvplot::detail::State& st() { return test_support::plot_state(); }

std::string num(double x) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}
// Texts compared without their trailing blanks: padding is not part of the value.
std::string quoted(const std::string& s) { return "'" + std::string(qvutil::trim_right(s)) + "'"; }

// Every setting that a key of the file can change, and the lengths a unit change converts.
Settings settings(const std::string& pform, const std::string& fn) {
  const auto& s = st();
  return {
      {"i_an", num(s.i_an)},
      {"bb", num(s.bb[0]) + " " + num(s.bb[1]) + " " + num(s.bb[2]) + " " + num(s.bb[3])},
      {"p_bkgd", num(s.p_bkgd)},
      {"i_clip", num(s.i_clip)},
      {"ex_tln", num(s.ex_tln)},
      {"ex_tlg", num(s.ex_tlg)},
      {"cfi", num(s.cfi)},
      {"i_fiax", num(s.i_fiax)},
      {"psfile", quoted(s.psfile)},
      {"i_for", quoted(s.i_for)},
      {"pform", quoted(pform)},
      {"fn", quoted(fn)},
      {"r_fmt", quoted(s.r_fmt)},
      {"cfs", num(s.cfs)},
      {"i_fsat", num(s.i_fsat)},
      {"i_fstl", num(s.i_fstl)},
      {"gnmax", num(s.gnmax)},
      {"i_unit", num(s.i_unit)},
      {"clw", num(s.clw)},
      {"i_lwax", num(s.i_lwax)},
      {"wd_ar", num(s.wd_ar)},
      {"sg_ar", num(s.sg_ar)},
      {"nfr", num(s.nfr)},
      {"nrot", num(s.nrot)},
      {"p_size", num(s.p_size[1]) + " " + num(s.p_size[2])},
      {"i_pid", quoted(s.i_pid)},
      {"ssrf", num(s.ssrf)},
      {"i_tm", num(s.i_tm)},
      {"p_unit", num(s.p_unit)},
      {"f_posi", num(s.f_posi[0]) + " " + num(s.f_posi[1]) + " " + num(s.f_posi[2]) + " " + num(s.f_posi[3])},
      {"gsf", num(s.gsf)},
      {"units", num(s.mm) + " " + num(s.cm) + " " + num(s.in) + " " + num(s.bp)},
  };
}

// What differs between two snapshots: name -> new value.
Settings changes(const Settings& before, const Settings& after) {
  Settings d;
  for (const auto& [k, v] : after)
    if (before.at(k) != v) d[k] = v;
  return d;
}

// Reads a defaults file of the given text and returns the settings it changed and its messages.
struct ReadResult {
  Settings changed;
  Messages messages;
};
ReadResult read_text(const std::string& file, const std::string& text) {
  test_support::write_file(file, text);
  std::string pform(16, ' '), fn(4, ' ');
  const Settings before = settings(pform, fn);
  const Messages m = messages_of([&] { qvplot::detail::read_defaults(file, pform, fn); });
  return {changes(before, settings(pform, fn)), m};
}

void in_document(const std::string& name, const std::function<void(PsCapture&)>& work,
                 const std::function<void(const std::string&)>& prepare_home = nullptr) {
  test_support::with_document("defaults_" + name, work, prepare_home);
}

TEST(DefaultsFile, EveryKeyChangesOnlyItsSetting) {
  in_document("keys", [](PsCapture&) {
    struct Case {
      const char* what;
      const char* file;
      Settings want;  // the settings that change, with their new values
    };
    const Case cases[] = {
        {"a single group", "&defaults lw = 0.2, fi = 3 /\n", {{"clw", "0.2"}, {"cfi", "3"}}},
        {"upper-case names; a font by a lower-case abbreviation", "&DEFAULTS\n  LW=0.3 FN='bi'\n/\n",
         {{"clw", "0.3"}, {"cfi", "16"}, {"fn", quoted("bi  ")}}},
        {"the integer keys",
         "&defaults an=1 bkgd=2 clip=1 ex_tln=5 ex_tlg=6 fi_ax=10 frac=3 gnmax=4 rot90=0 tm=1 /",
         {{"i_an", "1"},
          {"p_bkgd", "2"},
          {"i_clip", "1"},
          {"ex_tln", "5"},
          {"ex_tlg", "6"},
          {"i_fiax", "10"},
          {"r_fmt", quoted("F*3")},
          {"gnmax", "4"},
          {"nrot", "0"},
          {"i_tm", "1"}}},
        {"the real keys, numbers in any form",
         "&defaults fs=4 fs_at=6. fs_tl=3e0 lw_ax=+0.5 wd_ar=8d-1 sg_ar=.2 ssrf=0.6\n"
         "  xbl=10 ybl=20 xlen=100 ylen=80 psize = 100, 50 bbox = 1 2 3 4 /",
         {{"cfs", "4"},
          {"i_fsat", "6"},
          {"i_fstl", "3"},
          {"i_lwax", "0.5"},
          {"wd_ar", "0.8"},
          {"sg_ar", "0.2"},
          {"ssrf", "0.6"},
          {"f_posi", "10 20 100 80"},
          {"p_size", "100 50"},
          {"bb", "1 2 3 4"}}},
        {"the text keys",
         "&defaults fileout = '  out', for = \"me, 'I' ! not a comment\", pform='a4_l', pid = 'it''s' /",
         {{"psfile", quoted("out")},
          {"i_for", quoted("me, 'I' ! not a comment")},
          {"pform", quoted("A4_L")},
          {"i_pid", quoted("it's")}}},
        {"texts are cut to the length of their key", "&defaults fileout = 'abcdefghijklmnopqrstuvwxyz0123456789' /",
         {{"psfile", quoted("abcdefghijklmnopqrstuvwxyz012345")}}},
        {"array elements alone and in part", "&defaults bbox(3) = 9, psize(2)=150 / &defaults bbox = 5 6 /",
         {{"bb", "5 6 9 4"}, {"p_size", "100 150"}}},
        {"comments, text outside groups and other groups are skipped",
         "! lw = 9\nsome words &other lw = 7 / &defaults ! lw = 8\n lw = 0.5 ! fi = 2\n /\n", {{"clw", "0.5"}}},
        {"groups one after the other: the last value wins", "&defaults lw=0.1 fs=2 / &defaults lw=0.6, lw = 0.7 /",
         {{"clw", "0.7"}, {"cfs", "2"}}},
        {"a key without a value keeps its setting", "&defaults lw = , fs = 3 /", {{"cfs", "3"}}},
        {"a new paper unit rescales", "&defaults ps_unit = 0.05 /", {{"i_unit", "0.05"}, {"gsf", "20"}}},
        {"the highest frame number waits for a new frame table", "&defaults nfrm = 7 /", {}},
        {"an empty file", "", {}},
        {"a file without a group of that name", "&other lw = 3 /\n", {}},
        {"an ampersand inside text outside the groups opens no group",
         "Defaults of Smith & Jones, R&D lab\n&defaults lw = 0.2 /\n", {{"clw", "0.2"}}},
    };
    for (const auto& c : cases) {
      const auto [changed, m] = read_text("keys.def", c.file);
      EXPECT_EQ(changed, c.want) << c.what;
      EXPECT_EQ(m.others, "") << c.what;
      EXPECT_EQ(st().ios, -1) << c.what;  // read to the end
    }

    // Units that are not positive numbers are refused; the rest of the group counts.
    const auto [changed, m] = read_text("keys.def", "&defaults punit = 0, ps_unit = -0.1, lw = 0.3 /");
    EXPECT_EQ(changed, (Settings{{"clw", "0.3"}}));
    const std::string refused = "     Length unit must be a positive number of millimetres!  Ignored.\n";
    int refusals = 0;
    for (std::size_t p = m.others.find(refused); p != std::string::npos; p = m.others.find(refused, p + 1)) ++refusals;
    EXPECT_EQ(refusals, 2) << m.others;
  });
}

TEST(DefaultsFile, ValuesOutOfRangeAreRefused) {
  in_document("ranges", [](PsCapture&) {
    const std::string nesting = "     Nesting level gnmax must be 0 to 64!  Ignored.\n";
    const std::string frames = "     Highest frame number nfrm must not exceed 100000!  Ignored.\n";
    struct Case {
      const char* what;
      const char* file;
      Settings want;        // the settings that change, with their new values
      std::string refusal;  // the message, empty for none
    };
    const Case cases[] = {
        {"a nesting level at the int limit; the rest of the group counts",
         "&defaults gnmax = 2147483647, lw = 0.3 /", {{"clw", "0.3"}}, nesting},
        {"a negative nesting level", "&defaults gnmax = -1 /", {}, nesting},
        {"the deepest nesting level allowed", "&defaults gnmax = 64 /", {{"gnmax", "64"}}, ""},
        {"a refused level keeps the one of an earlier group", "&defaults gnmax = 5 / &defaults gnmax = 65 /",
         {{"gnmax", "5"}}, nesting},
        {"a highest frame number beyond the bound", "&defaults nfrm = 100000000 /", {}, frames},
    };
    for (const auto& c : cases) {
      const auto [changed, m] = read_text("ranges.def", c.file);
      EXPECT_EQ(changed, c.want) << c.what;
      if (c.refusal.empty())
        EXPECT_EQ(m.others, "") << c.what;
      else
        EXPECT_NE(m.others.find(c.refusal), std::string::npos) << c.what << "\n" << m.others;
      EXPECT_EQ(st().ios, -1) << c.what;
    }
  });
}

// A length unit in the home file leaves the sheet and the box where they are in millimetres.
TEST(DefaultsFile, LengthUnitInTheHomeFileKeepsTheSheet) {
  struct Case {
    const char* what;
    const char* file;       // home file
    const char* reference;  // home file of the same sheet without the unit
  };
  const Case cases[] = {
      {"the unit alone", "&defaults punit = 10 /", ""},
      {"sheet and box before the unit in its group: millimetres",
       "&defaults psize = 200 300, bbox = 10 20 100 50, punit = 10 /", "&defaults psize = 200 300, bbox = 10 20 100 50 /"},
      {"sheet and box after the unit in its group: millimetres",
       "&defaults punit = 10, psize = 200 300, bbox = 10 20 100 50 /", "&defaults psize = 200 300, bbox = 10 20 100 50 /"},
      {"sheet and box in a later group: the new unit",
       "&defaults punit = 10 / &defaults psize = 20 30, bbox = 1 2 10 5 /",
       "&defaults psize = 200 300, bbox = 10 20 100 50 /"},
  };
  int k = 0;
  for (const auto& c : cases) {
    ++k;
    test_support::ChildSetup setup;
    setup.dir = test_support::fresh_dir("defaults_home_unit" + std::to_string(k));
    setup.home = setup.dir + "/home";
    auto sheet_lines = [&](const char* home_file) {
      test_support::in_fresh_process(setup, [&] {
        test_support::write_file(setup.home + "/qvplot.def", home_file);
        qvplot::ps_init({.fileout = "sheet"});
        qvplot::ps_exit();
      });
      EXPECT_RENDERS(setup.dir + "/sheet.ps");
      std::vector<std::string> kept;
      for (const auto& line : test_support::split_lines(test_support::read_file(setup.dir + "/sheet.ps")))
        if (line.rfind("%%BoundingBox:", 0) == 0 || line.find("PageSize") != std::string::npos) kept.push_back(line);
      return kept;
    };
    const std::vector<std::string> want = sheet_lines(c.reference);
    EXPECT_EQ(want.size(), 2u) << c.what;
    EXPECT_EQ(sheet_lines(c.file), want) << c.what;
  }
}

TEST(DefaultsFile, LengthUnitChangeRescalesTheLengthsInForce) {
  struct Case {
    const char* what;
    const char* file;
    double clw, p_unit, gsf, mm, cfs, xbl;
  };
  const Case cases[] = {
      {"unit and length in one group: the length counts in the old unit", "&defaults punit = 10, lw = 0.4 /", 0.04,
       10, 100, 0.1, 0.5, 5},
      {"the length before the unit in the group: the same", "&defaults lw = 0.4, punit = 10 /", 0.04, 10, 100, 0.1,
       0.5, 5},
      {"the length in a later group: the new unit", "&defaults punit = 10 / &defaults lw = 0.4 /", 0.4, 10, 100, 0.1,
       0.5, 5},
  };
  for (const auto& c : cases) {
    in_document("punit", [&](PsCapture&) {
      test_support::write_file("unit.def", c.file);
      std::string pform(16, ' '), fn(4, ' ');
      qvplot::detail::read_defaults("unit.def", pform, fn);
      EXPECT_DOUBLE_EQ(st().clw, c.clw) << c.what;
      EXPECT_DOUBLE_EQ(st().p_unit, c.p_unit) << c.what;
      EXPECT_DOUBLE_EQ(st().gsf, c.gsf) << c.what;
      EXPECT_DOUBLE_EQ(st().mm, c.mm) << c.what;
      EXPECT_DOUBLE_EQ(st().in, 2.54) << c.what;
      EXPECT_DOUBLE_EQ(st().cfs, c.cfs) << c.what;
      EXPECT_DOUBLE_EQ(st().f_posi[0], c.xbl) << c.what;
      EXPECT_DOUBLE_EQ(st().p_size[1], 29.73) << c.what;  // the paper size keeps its millimetres
      // A frame in the new unit lies where the old one did.
      qvplot::PsFrameArgs a;
      qvplot::ps_frame(1, 0, 0, 1, 1, a);
      EXPECT_DOUBLE_EQ(qvplot::fr(1).x0, 500.0) << c.what;
      EXPECT_DOUBLE_EQ(qvplot::fr(1).width, 2000.0) << c.what;
    });
  }
}

TEST(DefaultsFile, HomeFileFurtherFileAndStandardInput) {
  in_document(
      "home",
      [](PsCapture& doc) {
        // The home file was read when the document began: its line width and font are the
        // prolog's initial style, its frame count made the frame table.
        doc.mark();  // everything written so far reaches the file
        const std::string ps = test_support::read_file(doc.path());
        EXPECT_NE(ps.find("3 RE\n3 50. SF\n2.5 LW\n"), std::string::npos);
        EXPECT_DOUBLE_EQ(st().clw, 0.25);
        EXPECT_EQ(qvplot::fr.ubound(), 9);

        // A further file named by ps_init, on a later call.
        test_support::write_file("more.def", "&defaults fs = 3 /");
        qvplot::PsInitArgs more;
        more.deffile = " more.def ";
        qvplot::ps_init(more);
        EXPECT_DOUBLE_EQ(st().cfs, 3.0);

        // Standard input, until its end.
        test_support::write_file("stdin.def", "&defaults fs_tl = 2.5 /\n&defaults tm = 1 /\n");
        ASSERT_NE(std::freopen("stdin.def", "r", stdin), nullptr);
        qvplot::PsInitArgs input;
        input.deffile = "*";
        qvplot::ps_init(input);
        EXPECT_DOUBLE_EQ(st().i_fstl, 2.5);
        EXPECT_EQ(st().i_tm, 1);

        // A further file that does not exist is reported and skipped.
        qvplot::PsInitArgs missing;
        missing.deffile = "nothere.def";
        const Messages m = messages_of([&] { qvplot::ps_init(missing); });
        EXPECT_NE(m.others.find("     File nothere.def not found or cannot be opened!\n"), std::string::npos)
            << m.others;
      },
      [](const std::string& home) {
        test_support::write_file(home + "/qvplot.def", "&defaults lw = 0.25, fi = 3, nfrm = 9 /\n");
      });
}

TEST(DefaultsFile, MessageUnitsMayNameAnyUnit) {
  in_document("units", [](PsCapture&) {
    test_support::write_file("units.def", "&defaults u_norm = 42 u_werm = -43 /");
    std::string pform(16, ' '), fn(4, ' ');
    qvplot::detail::read_defaults("units.def", pform, fn);
    EXPECT_EQ(qvutil::u_norm, 42);
    EXPECT_EQ(qvutil::u_werm, -43);
    // Unit 42 is not open: the note reaches the terminal instead.
    testing::internal::CaptureStdout();
    qvplot::ps_msg(0, "a note for unit 42");
    qvutil::flush_units();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a note for unit 42\n");
    qvutil::u_norm = 6;
    qvutil::u_werm = 0;
  });
}

TEST(DefaultsFile, ReadErrorEndsTheDocumentAndTheRun) {
  struct Case {
    const char* what;
    const char* file;
  };
  const Case cases[] = {
      {"a key that is not in the table", "&defaults colour = 3 /"},
      {"a text for an integer key", "&defaults fi = 'x' /"},
      {"a real for an integer key", "&defaults fi = 1.5 /"},
      {"a number for a text key", "&defaults pform = 4 /"},
      {"an unquoted text", "&defaults fn = hb /"},
      {"a group that is not closed", "&defaults lw = 0.2\n"},
      {"a text that is not closed", "&defaults pid = 'abc /\n"},
      {"an element outside the array", "&defaults bbox(5) = 1 /"},
      {"more values than elements", "&defaults psize = 1 2 3 /"},
      {"an element of a single value", "&defaults lw(1) = 2 /"},
      {"a key without its equals sign", "&defaults lw 0.2 /"},
  };
  test_support::ChildSetup setup;
  setup.dir = test_support::fresh_dir("defaults_fatal");
  setup.home = setup.dir + "/home";
  for (const auto& c : cases) {
    auto run = [&] {
      ::setenv("HOME", setup.home.c_str(), 1);
      if (::chdir(setup.dir.c_str()) != 0) std::_Exit(2);
      PsCapture doc("d", "t");
      test_support::write_file("bad.def", c.file);
      qvplot::PsInitArgs a;
      a.deffile = "bad.def";
      qvplot::ps_init(a);
      std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(3),
                "FATAL ERROR in PS_INIT:.*\n     Occured while reading the defaults file bad\\.def\n")
        << c.what;
    const std::string ps = test_support::read_file(setup.dir + "/d/t.ps");
    EXPECT_EQ(ps.substr(ps.size() - 6), "%%EOF\n") << c.what;
    EXPECT_RENDERS(setup.dir + "/d/t.ps");
  }
}

}  // namespace

namespace {

// A line longer than a record is never read as two: the rest of a long comment would be read
// as a line of its own and set a default. It is fatal like the other read errors, in the home
// file as in a further one.
TEST(DefaultsFile, ALineLongerThanARecordIsFatal) {
  const std::string long_comment =
      "! Notes: " + std::string(qvutil::max_record_length, '-') + " &defaults fs = 3 /\n";
  const char* const message =
      "FATAL ERROR in PS_INIT:.*\n     Line longer than 1048576 characters!\n"
      "     Occured while reading the defaults file ";
  test_support::ChildSetup setup;
  setup.dir = test_support::fresh_dir("defaults_long_line");
  setup.home = setup.dir + "/home";
  std::filesystem::create_directories(setup.home);

  // A further file, read while the document is open: the document is ended and renders.
  test_support::write_file(setup.dir + "/long.def", "&defaults lw = 0.2 /\n" + long_comment);
  EXPECT_EXIT(
      {
        ::setenv("HOME", setup.home.c_str(), 1);
        if (::chdir(setup.dir.c_str()) != 0) std::_Exit(2);
        PsCapture doc("d", "t");
        qvplot::PsInitArgs a;
        a.deffile = "long.def";
        qvplot::ps_init(a);
        std::exit(0);
      },
      testing::ExitedWithCode(3), std::string(message) + "long\\.def\n");
  const std::string ps = test_support::read_file(setup.dir + "/d/t.ps");
  EXPECT_EQ(ps.substr(ps.size() - 6), "%%EOF\n");
  EXPECT_RENDERS(setup.dir + "/d/t.ps");

  // The home file, read when the first document begins.
  test_support::write_file(setup.home + "/qvplot.def", long_comment);
  EXPECT_EXIT(
      {
        ::setenv("HOME", setup.home.c_str(), 1);
        if (::chdir(setup.dir.c_str()) != 0) std::_Exit(2);
        qvplot::ps_init({.fileout = "home"});
        std::exit(0);
      },
      testing::ExitedWithCode(3), std::string(message) + ".*/home/qvplot\\.def\n");
  // Megabytes that the records of the run need not keep.
  std::filesystem::remove(setup.dir + "/long.def");
  std::filesystem::remove(setup.home + "/qvplot.def");
}

}  // namespace
