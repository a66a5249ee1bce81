// Documents and pages: paper, bounding box and page size, file naming, standard
// output, the one-page rule of encapsulated files, the caller register, the
// trailer, the message front end and the number texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::ChildSetup;
using test_support::in_fresh_process;
using test_support::read_file;
using test_support::require;
using test_support::split_lines;

// Fills the setup by position: the first directory is where the run writes its output, the second
// its home, where a qvplot.def would be read. Keeping them apart means a run gets a defaults file
// just when its test writes one there. Other members, such as user, keep their defaults until a
// test sets them.
ChildSetup child(const std::string& name) {
  return {test_support::fresh_dir(name), test_support::fresh_dir(name + "_home")};
}

// Has to run inside the child and before the first ps_init, because the output name is derived
// from the program name when no fileout is given. The argument list holds nothing but that name.
void name_program(const char* argv0) {
  const char* argv[] = {argv0};
  qvutil::set_command_line(1, argv);
}

// Compares whole lines, so a wanted "%%Page: 1 1" is not met by "%%Page: 1 10". For code that may
// share its line with other code use has_code.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  for (const std::string& l : lines)
    if (l == want) return true;
  return false;
}

// The text with its line ends read as blanks, for PostScript packed into lines.
std::string flat(const std::string& text) {
  // Works on a copy and swaps characters one for one, so runs of blanks keep their length. The
  // blank added at each end lets has_code find code that stands first or last: "a\nb" becomes " a
  // b ".
  std::string s = text;
  for (char& c : s)
    if (c == '\n') c = ' ';
  return " " + s + " ";
}
// The blanks round the code make it match at token borders: "1 RE" is not found in "11 RE". Blanks
// inside the code must be given exactly as written in the output, since flat does not merge them.
bool has_code(const std::string& text, const std::string& code) {
  return flat(text).find(" " + code + " ") != std::string::npos;
}

// A text of fewer than four lines is returned whole, as stepping back four from the end would
// leave the vector. The comparison with trailer() then fails instead of the test crashing.
std::vector<std::string> trailer_of(const std::string& text) {
  std::vector<std::string> lines = split_lines(text);
  if (lines.size() < 4) return lines;
  return {lines.end() - 4, lines.end()};
}
// Four entries, the same number that trailer_of cuts off; the two must change together.
std::vector<std::string> trailer(int pages) {
  return {"%%Trailer", "E", "%%Pages: " + std::to_string(pages), "%%EOF"};
}

// Runs each paper set-up in a process of its own and compares the lines that describe the sheet.
// The state of the package outlives a document (a bounding box is carried into the next one), so
// cases sharing a process would influence each other.
TEST(Document, PaperFormatsGiveBoundingBoxPageSizeAndTurn) {
  struct Case {
    const char* what;
    qvplot::PsInitArgs args;
    std::string bbox;                  // "%%BoundingBox:" line
    // True in the cases with a quarter turn of 90 or 270 degrees. The half turn counts as
    // portrait, like no turn.
    bool landscape;
    std::string page_size;             // the numbers of the PageSize set-up
    std::string turn;                  // the page-turn line, "" for none
    std::string frame1;                // clip procedure of frame 1 at its default place
    // Last and with a default, so that the cases expecting no message can leave it out.
    const char* error = "";            // message on standard error
  };
  // Worked numbers: a millimetre is 72/25.4 = 2.83465 points. A4 here is 210.2 by 297.3 mm, that
  // is 595.84 by 842.74 points, rounded up to 596 and 843. With a 90 degree turn a point x, y
  // lands at 595.84 - y, x, so the box 10 20 110 70 mm spans 397.42 to 539.15 and 28.35 to 311.81,
  // rounded outwards to 397 28 540 312. Frames are in tenths of a millimetre. Refused input gives
  // the same values as the first case.
  const std::vector<Case> cases = {
      {"default A4 landscape", {}, "0 0 596 843", true, "596 843", "595.84 0. XL 90. RT",
       "500. 300. 2000. 1400."},
      {"a4 with leading blanks is portrait A4", {.paper = "  a4"}, "0 0 596 843", false, "596 843", "",
       "350. 210. 1400. 1000."},
      {"A4_L takes the frame defaults of A3", {.paper = "A4_L"}, "0 0 596 843", true, "596 843",
       "595.84 0. XL 90. RT", "500. 300. 2000. 1400."},
      {"Letter comes out at exactly 612 by 792 points", {.paper = "LETTER"}, "0 0 612 792", false, "612 792", "",
       "350. 210. 1400. 1000."},
      {"landscape Letter", {.paper = "LETTER_L"}, "0 0 612 792", true, "612 792", "612. 0. XL 90. RT",
       "500. 300. 2000. 1400."},
      {"Legal", {.paper = "leg"}, "0 0 612 1008", false, "612 1008", "", "350. 210. 1400. 1000."},
      {"A4 turned three times starts at y 0", {.psize = std::array<double, 2>{210.2, 297.3}, .rot90 = 3},
       "0 0 843 596", true, "843 596", "0. 595.84 XL 270. RT", "500. 300. 2000. 1400."},
      {"rot90 -1 is three quarter turns", {.psize = std::array<double, 2>{100, 50}, .rot90 = -1}, "0 0 142 284",
       true, "142 284", "0. 283.46 XL 270. RT", "500. 300. 2000. 1400."},
      {"an even turn of a given size moves the frame defaults",
       {.psize = std::array<double, 2>{210.2, 297.3}, .rot90 = 2}, "0 0 596 843", false, "596 843",
       "595.84 842.74 XL 180. RT", "300. 500. 1400. 2000."},
      {"a paper size of zero is ignored", {.psize = std::array<double, 2>{0, 0}}, "0 0 596 843", true, "596 843",
       "595.84 0. XL 90. RT", "500. 300. 2000. 1400."},
      {"a bounding box turns with the page", {.bbox = std::array<double, 4>{10, 20, 110, 70}}, "397 28 540 312",
       true, "596 843", "595.84 0. XL 90. RT", "500. 300. 2000. 1400."},
      {"A7 is not a format", {.paper = "A7"}, "0 0 596 843", true, "596 843", "595.84 0. XL 90. RT",
       "500. 300. 2000. 1400.", "Unsupported paper format A7 specified!"},
      {"an orientation alone is not a format", {.paper = "_L"}, "0 0 596 843", true, "596 843",
       "595.84 0. XL 90. RT", "500. 300. 2000. 1400.", "Unsupported paper format _L specified!"},
      {"centimetres as length unit keep the sheet", {.punit = 10}, "0 0 596 843", true, "596 843",
       "595.84 0. XL 90. RT", "500. 300. 2000. 1400."},
      {"a length unit of zero is refused", {.punit = 0}, "0 0 596 843", true, "596 843", "595.84 0. XL 90. RT",
       "500. 300. 2000. 1400.", "Length unit must be a positive number of millimetres!  Ignored."},
      {"a length unit below the floor of the scales is refused", {.punit = 1e-300}, "0 0 596 843", true, "596 843",
       "595.84 0. XL 90. RT", "500. 300. 2000. 1400.", "Parameter punit is too small to be drawn!  Ignored."},
      {"a paper of 1e300 mm is refused before the header, the default taken",
       {.psize = std::array<double, 2>{1e300, 1e300}, .rot90 = 0}, "0 0 596 843", true, "596 843",
       "595.84 0. XL 90. RT", "500. 300. 2000. 1400.",
       "Paper size psize = 1.E300, 1.E300 mm is no paper size!  Default paper taken."},
      {"a paper beyond a kilometre is refused", {.psize = std::array<double, 2>{210, 1.1e6}}, "0 0 596 843", true,
       "596 843", "595.84 0. XL 90. RT", "500. 300. 2000. 1400.", "Paper size psize = 210., 1100000. mm"},
      {"a negative side is refused", {.psize = std::array<double, 2>{-7, 297}}, "0 0 596 843", true, "596 843",
       "595.84 0. XL 90. RT", "500. 300. 2000. 1400.", "is no paper size!  Default paper taken."},
      {"an infinite bounding box is refused", {.bbox = std::array<double, 4>{0, 0, 1.0 / 0.0, 10}}, "0 0 596 843",
       true, "596 843", "595.84 0. XL 90. RT", "500. 300. 2000. 1400.",
       "Parameter bbox is not a finite number!  Ignored."},
  };
  for (const Case& k : cases) {
    ChildSetup c = child("doc_paper");
    in_fresh_process(
        c,
        [&k] {
          // The case is const, so the output name is set on a copy. One name for all cases keeps
          // the path read below the same.
          qvplot::PsInitArgs a = k.args;
          a.fileout = "doc";
          qvplot::ps_init(a);
          // No frame arguments are given, so the place of the frame comes from the defaults that
          // the paper and its turn select. That place is what /RC1 shows.
          qvplot::ps_frame(1, 0, 0, 1, 1);
          qvplot::ps_exit();
        },
        k.error);
    std::string text = read_file(c.dir + "/doc.ps");
    std::vector<std::string> lines = split_lines(text);
    EXPECT_TRUE(has_line(lines, "%%BoundingBox: " + k.bbox)) << k.what;
    // Compares with the flag instead of just looking for the line, so an orientation line in a
    // portrait document fails too.
    EXPECT_EQ(has_line(lines, "%%Orientation: Landscape"), k.landscape) << k.what;
    EXPECT_TRUE(has_line(lines, "<</PageSize[ " + k.page_size + " ]>>setpagedevice")) << k.what;
    // An RT may occur elsewhere for other reasons, so its absence is tested at the one place where
    // the page turn stands, directly before the scaling to tenths of a millimetre.
    if (k.turn.empty())
      EXPECT_EQ(text.find(" RT\n0.283465 D scale"), std::string::npos) << k.what;
    else
      EXPECT_TRUE(has_line(lines, k.turn)) << k.what;
    // The rectangle is x, y, width and height: "500. 300. 2000. 1400." is a frame of 200 by 140 mm
    // with its corner at 50, 30 mm.
    EXPECT_TRUE(has_code(text, "/RC1{" + k.frame1 + " RC}BD")) << k.what;
    EXPECT_RENDERS(c.dir + "/doc.ps");
  }
}

// Checks what a page holds when nothing is requested and nothing drawn. The place of the
// identification in numbers: 0.8 times the root of 297.3 is 13.794 mm and 0.5 times the root of
// 210.2 is 7.249 mm, written in tenths as 137.94 and 72.49.
TEST(Document, FirstPageContent) {
  ChildSetup c = child("doc_page");
  in_fresh_process(c, [] {
    // Folder and extension are dropped from this name, which gives plot.ps as the output file.
    name_program("/opt/tools/plot.exe");
    qvplot::ps_init();
    qvplot::ps_exit();
  });
  std::string text = read_file(c.dir + "/plot.ps");
  std::vector<std::string> lines = split_lines(text);
  EXPECT_TRUE(has_line(lines, "%%Page: 1 1"));
  // Background colour 0 on every page, no clip and no fill without a request.
  EXPECT_TRUE(has_code(text, "%%Page: 1 1 CT 0 [ 1.000 1.000 1.000] put"));
  EXPECT_FALSE(has_code(text, "RF GR"));
  // The page identification: a user object drawn at 0.8 and 0.5 times the square
  // roots of the sheet sizes, in font 1 at 2 mm, naming user, date and file.
  EXPECT_TRUE(has_code(text, "{ GS 137.94 72.49 XL H 1 RE 1 50. SF 1 20. SF (tester)S (, )S"));
  // The date stands between user and file name and changes from run to run, so the identification
  // is tested in two pieces on either side of it.
  EXPECT_TRUE(has_code(text, "(plot.ps)S /sp0 CP GP }/QVpid DO QVpid XO"));
  EXPECT_EQ(trailer_of(text), trailer(1));
  EXPECT_RENDERS(c.dir + "/plot.ps");
}

// The background colour is stored as entry 0 of the page's colour table and the area is then
// filled with colour 0. A background of 0 that is asked for still fills the sheet, unlike one left
// out, which FirstPageContent finds without a fill.
TEST(Document, BackgroundAndClipFollowTheBoundingBox) {
  struct Case {
    const char* what;
    qvplot::PsInitArgs args;
    std::vector<std::string> code;
    const char* error = "";
  };
  // Boxes go in as two corners in millimetres and come out as corner, width and height in tenths:
  // 10 20 110 70 becomes 100. 200. 1000. 500. Without a box the fill covers the turned A4 sheet,
  // 2973. by 2102.
  const std::vector<Case> cases = {
      {"red background clipped to the box",
       {.bkgd = 2, .bbox = std::array<double, 4>{10, 20, 110, 70}, .clip = 1},
       {"100. 200. 1000. 500. RC", "CT 0 [ 1.000 0.000 0.000] put", "GS 0 SC 100. 200. 1000. 500. RF GR"}},
      {"background 0 fills the whole sheet in white",
       {.bkgd = 0},
       {"CT 0 [ 1.000 1.000 1.000] put", "GS 0 SC 0. 0. 2973. 2102. RF GR"}},
      {"a background outside the colour table is reported and painted white",
       {.bkgd = 40},
       {"CT 0 [ 1.000 1.000 1.000] put", "GS 0 SC 0. 0. 2973. 2102. RF GR"},
       "Color index 40 outside current range of color table!"},
  };
  for (const Case& k : cases) {
    ChildSetup c = child("doc_background");
    in_fresh_process(
        c,
        [&k] {
          qvplot::PsInitArgs a = k.args;
          a.fileout = "doc";
          qvplot::ps_init(a);
          qvplot::ps_exit();
        },
        k.error);
    std::string text = read_file(c.dir + "/doc.ps");
    // The pieces are looked up one by one, so neither their order nor the code between them is
    // tested.
    for (const std::string& code : k.code) EXPECT_TRUE(has_code(text, code)) << k.what << ": " << code;
    EXPECT_RENDERS(c.dir + "/doc.ps");
  }
}

// A name ending in an underscore gets a running number, one per document and not per page. The
// name and the number outlast ps_exit, so the calls have to stay in one process and in this order.
TEST(Document, RunningNumberNamesAndReplacedFiles) {
  ChildSetup c = child("doc_names");
  in_fresh_process(c, [] {
    qvplot::ps_init({.fileout = "run_"});
    qvplot::ps_init({.fileout = ""});  // ends run_1.ps, starts run_2.ps
    qvplot::ps_init();                 // second page of run_2.ps
    // The page counter lives in the child process, so it has to be checked there; the parent sees
    // nothing but the files.
    require(qvplot::page == 2, "two pages in run_2.ps");
    qvplot::ps_exit();
    qvplot::ps_init();                 // a new document keeps the name and the running number
    qvplot::ps_exit();
    qvplot::ps_init({.fileout = "plain"});
    qvplot::ps_init();
    qvplot::ps_exit();
    qvplot::ps_init();                 // without a new name the file is replaced
    qvplot::ps_exit();
  });
  // Name and page count of the files expected. plain.ps first had two pages; the count of 1 shows
  // that the later document replaced it and was not appended.
  const std::pair<const char*, int> files[] = {{"run_1.ps", 1}, {"run_2.ps", 2}, {"run_3.ps", 1}, {"plain.ps", 1}};
  for (const auto& [name, pages] : files) {
    std::string path = c.dir + "/" + name;
    ASSERT_TRUE(std::filesystem::exists(path)) << name;
    std::string text = read_file(path);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // file begins with the header.
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n", 0), 0u) << name;
    EXPECT_EQ(trailer_of(text), trailer(pages)) << name;
    EXPECT_RENDERS(path);
  }
  // Three documents were started under the running name. The ones called plain must not use up a
  // number.
  EXPECT_FALSE(std::filesystem::exists(c.dir + "/run_4.ps"));
  EXPECT_NE(read_file(c.dir + "/run_2.ps").find("%%Title: document_test"), std::string::npos);
}

TEST(Document, StandardOutputThenAFile) {
  ChildSetup c = child("doc_stdout");
  in_fresh_process(c, [] {
    // With this program name the document on standard output is titled qvplot and the file
    // document next, so a.out itself does not become a title.
    name_program("a.out");
    // Sends the standard output of the child to a file before the document begins, so that the
    // document can be read back and rendered.
    require(std::freopen("stdout.ps", "w", stdout) != nullptr, "standard output redirected");
    qvplot::ps_init({.fileout = "*"});
    qvplot::ps_init();
    // A new name ends the document on standard output, which stays open; the
    // file document gets a unit and an extension of its own.
    qvplot::ps_init({.fileout = "next"});
    qvplot::ps_exit();
    // Written after the file document has ended: it can reach stdout.ps just if ending the first
    // document left the stream open.
    std::fputs("%standard output still open\n", stdout);
  });
  std::string out = read_file(c.dir + "/stdout.ps");
  std::vector<std::string> lines = split_lines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "%!PS-Adobe-3.0");
  EXPECT_TRUE(has_line(lines, "%%Title: qvplot"));
  EXPECT_TRUE(has_code(out, "(tester)S (, )S"));
  EXPECT_EQ(lines.back(), "%standard output still open");
  // The extra line is taken off first, so that the last four lines are the trailer again. Two
  // ps_init calls without a new name in between give the page count of 2.
  lines.pop_back();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), trailer(2));
  // The first page comment in the output must be the one of page 1. "%%Pages:" does not match the
  // shorter text, since its s stands before the colon.
  EXPECT_EQ(out.find("%%Page:"), out.find("%%Page: 1 1"));
  EXPECT_RENDERS(c.dir + "/stdout.ps");

  std::string next = read_file(c.dir + "/next.ps");
  EXPECT_EQ(next.rfind("%!PS-Adobe-3.0\n", 0), 0u);
  EXPECT_TRUE(has_line(split_lines(next), "%%Title: next"));
  EXPECT_EQ(trailer_of(next), trailer(1));
  EXPECT_RENDERS(c.dir + "/next.ps");
}

// Both slash and backslash end the folder part, and the extension .exe is dropped in either case.
// When nothing is left, as for ".exe", the name qvplot is used.
TEST(Document, ProgramNameGivesTheDefaultOutputName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/local/bin/plot.EXE", "plot.ps"}, {"C:\\bin\\layout.exe", "layout.ps"}, {".exe", "qvplot.ps"}};
  for (const auto& [argv0, file] : cases) {
    ChildSetup c = child("doc_progname");
    // The init capture copies the pointer out of the structured binding, which a C++17 lambda
    // cannot capture by name. It points to a string literal and so stays valid.
    in_fresh_process(c, [argv0 = argv0] {
      name_program(argv0);
      qvplot::ps_init();
      qvplot::ps_exit();
    });
    EXPECT_TRUE(std::filesystem::exists(c.dir + "/" + file)) << argv0;
    EXPECT_RENDERS(c.dir + "/" + file);
  }
}

TEST(Document, OutputFileThatCannotBeOpenedIsFatal) {
  ChildSetup c = child("doc_unopenable");
  // The block runs in a child process, so the changed HOME and directory do not reach the other
  // tests. A failed chdir leaves with 2, which cannot be taken for the 3 of a fatal message.
  EXPECT_EXIT(
      {
        ::setenv("HOME", c.home.c_str(), 1);
        if (::chdir(c.dir.c_str()) != 0) std::_Exit(2);
        qvplot::ps_init({.fileout = "no/such/folder/doc"});
      },
      testing::ExitedWithCode(3), "Cannot open the output file no/such/folder/doc.ps!");
}

// The second ps_init asks for a page that an encapsulated file may not have. The document must
// then go on as plain PostScript under the new extension, with the first page kept.
TEST(Document, EncapsulatedFileWithASecondPageBecomesPostScript) {
  ChildSetup c = child("doc_eps");
  in_fresh_process(
      c,
      [] {
        qvplot::ps_init({.eps = 1, .fileout = "pic"});
        qvplot::ps_out({}, 1);
        // The mark needs a line of its own: has_line compares whole lines, and a PostScript
        // comment runs to the line end and would swallow code packed behind it.
        qvplot::ps_out({"%first page mark"}, 1);
        qvplot::ps_init();
        qvplot::ps_out({}, 1);
        qvplot::ps_out({"%second page mark"}, 1);
        qvplot::ps_exit();
      },
      "EPS files must have one page only!  File extension changed to .ps .");
  EXPECT_FALSE(std::filesystem::exists(c.dir + "/pic.eps"));
  std::string text = read_file(c.dir + "/pic.ps");
  std::vector<std::string> lines = split_lines(text);
  ASSERT_FALSE(lines.empty());
  // Compared as a whole line, because the header of an encapsulated file starts with the same text
  // and goes on with an EPSF part.
  EXPECT_EQ(lines.front(), "%!PS-Adobe-3.0");
  for (const char* want : {"%%BoundingBox: 0 0 596 843", "%%Page: 1 1", "%first page mark", "%%Page: 2 2", "%second page mark", "%%EndProlog"})
    EXPECT_TRUE(has_line(lines, want)) << want;
  EXPECT_EQ(trailer_of(text), trailer(2));
  EXPECT_RENDERS(c.dir + "/pic.ps");
}

// Each ps_init here both names a caller and starts a page, so the counter reaches 3 with two
// callers registered. A ps_exit with a name takes that name off the list, and the document ends
// when the list becomes empty. A page counter of 0 means that no document is open.
TEST(Document, OnlyTheLastRegisteredCallerEndsTheDocument) {
  ChildSetup c = child("doc_register");
  in_fresh_process(c, [] {
    qvplot::ps_exit(std::nullopt, std::nullopt, "Lucetra");  // nobody registered, no document: nothing to end
    qvplot::ps_init({.fileout = "reg", .caller = "Lucetra"});
    qvplot::ps_init({.caller = "Viewer"});
    qvplot::ps_init({.caller = "Lucetra"});   // registered once only
    qvplot::ps_exit(std::nullopt, std::nullopt, "Lucetra");
    require(qvplot::page == 3, "the document stays open while Viewer is registered");
    qvplot::ps_exit(std::nullopt, std::nullopt, "Lucetra");  // no longer registered: nothing removed
    qvplot::ps_exit(std::nullopt, std::nullopt, "Stranger");
    require(qvplot::page == 3, "unregistered names end nothing");
    // The first argument replaces the page count in the trailer: three pages were made, yet reg.ps
    // is expected to say "%%Pages: 7".
    qvplot::ps_exit(7, std::nullopt, "Viewer");
    require(qvplot::page == 0, "the last registered caller ends the document");

    // A name is registered cut to 32 characters; the full name does not match it.
    const std::string long_name(40, 'n');
    // The list is empty again at this point, so this caller is the sole one and its removal alone
    // decides whether the document ends.
    qvplot::ps_init({.fileout = "reg2", .caller = long_name});
    qvplot::ps_exit(std::nullopt, std::nullopt, long_name);
    require(qvplot::page == 1, "a 40-character name does not match its registered 32 characters");
    qvplot::ps_exit(std::nullopt, std::nullopt, long_name.substr(0, 32));
    require(qvplot::page == 0, "the 32 registered characters end the document");

    // With nobody registered a named call ends the document at once.
    qvplot::ps_init({.fileout = "reg3"});
    qvplot::ps_exit(std::nullopt, std::nullopt, "Lucetra");
    require(qvplot::page == 0, "a named call ends an unshared document");
  });
  std::string text = read_file(c.dir + "/reg.ps");
  EXPECT_EQ(trailer_of(text), trailer(7));
  for (const char* name : {"/reg.ps", "/reg2.ps", "/reg3.ps"}) EXPECT_RENDERS(c.dir + name);
}

// The colour is defined while page 1 is open. Page 2 builds its colour table anew, so the
// definition has to be written again there or colour 20 would be lost.
TEST(Document, ColoursAndPatternsAddedLaterAreRepeatedOnLaterPages) {
  ChildSetup c = child("doc_additions");
  in_fresh_process(c, [] {
    qvplot::ps_init({.fileout = "doc"});
    qvplot::set_color(std::array<double, 3>{0.25, 0.5, 0.75}, 20);
    qvplot::ps_init();
    qvplot::ps_exit();
  });
  std::string text = read_file(c.dir + "/doc.ps");
  // Cuts page 1 off, as the definition written there would satisfy the check too. If page 2 were
  // absent, substr would throw and the test would fail.
  std::string page2 = text.substr(text.find("%%Page: 2 2"));
  // The two blanks before 20 matter: flat keeps each blank and line end as one blank, and has_code
  // compares them literally.
  EXPECT_TRUE(has_code(page2, "%%Page: 2 2 32/CT RA CT  20 [ 0.250 0.500 0.750] put"));
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

TEST(Document, OutsideTextsCannotStartNewLines) {
  ChildSetup c = child("doc_outside");
  // Must be set before the process starts. It holds both kinds of line end and a false end-of-file
  // comment between them.
  c.user = "evil\n%%EOF\r(x)";
  in_fresh_process(c, [] {
    qvplot::ps_init({.fileout = "doc", .title = "two\nlines"});
    qvplot::ps_exit();
  });
  std::string text = read_file(c.dir + "/doc.ps");
  std::vector<std::string> lines = split_lines(text);
  EXPECT_TRUE(has_line(lines, "%%For: evil%%EOF(x)"));
  EXPECT_TRUE(has_line(lines, "%%Title: twolines"));
  // Inside a PostScript string the parentheses need a backslash, or they would count as string
  // delimiters. In the %%For comment above they stay as they are.
  EXPECT_TRUE(has_code(text, "(evil%%EOF\\(x\\))S"));
  // "\n%%EOF\n" has 7 characters, so the first match at size - 7 is the one that closes the file.
  EXPECT_EQ(text.find("\n%%EOF"), text.size() - 7);  // only the last line
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

TEST(Document, DefaultsFilesAreRead) {
  ChildSetup c = child("doc_defaults");
  // Written before the child starts, because the home file is read when its first document begins.
  // A line width of 0.2 mm shows up below as "2. LW", in tenths of a millimetre.
  test_support::write_file(c.home + "/qvplot.def", "&defaults lw = 0.2, fi = 3 /\n");
  in_fresh_process(
      c,
      [] {
        qvplot::ps_init({.deffile = "  missing.def  ", .fileout = "doc"});  // the name is trimmed
        qvplot::ps_exit();
      },
      "File missing.def not found or cannot be opened!");
  std::vector<std::string> lines = split_lines(read_file(c.dir + "/doc.ps"));
  auto end = std::find(lines.begin(), lines.end(), "%%EndProlog");
  ASSERT_NE(end, lines.end());
  // The initial style takes the last three lines of the prolog: font, font with size, line width.
  // The missing further file has not undone what the home file set.
  EXPECT_EQ(std::vector<std::string>(end - 3, end), (std::vector<std::string>{"3 RE", "3 50. SF", "2. LW"}));
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

TEST(Document, UseBeforeAnyInitMakesADefaultCall) {
  ChildSetup c = child("doc_default_call");
  in_fresh_process(
      c,
      [] {
        name_program("probe");
        // Drawing without a document: the call warns, makes the ps_init itself and then goes on,
        // so the frame is drawn on page 1 at the default place of turned A4.
        qvplot::ps_frame(1, 0, 0, 10, 5);
        require(qvplot::page == 1, "the default call opened a document");
        qvplot::ps_exit();
      },
      "Call of PS_INIT is missing!  A default call is performed automatically.");
  std::string text = read_file(c.dir + "/probe.ps");
  EXPECT_TRUE(has_line(split_lines(text), "%%Page: 1 1"));
  EXPECT_TRUE(has_code(text, "/RC1{500. 300. 2000. 1400. RC}BD"));
  EXPECT_EQ(trailer_of(text), trailer(1));
  EXPECT_RENDERS(c.dir + "/probe.ps");
}

// Three messages meet a filter that names warnings and errors but no notes. Unit 7 has to be open
// before the first message and is closed at the end, so that its file is complete when the parent
// reads it.
TEST(Messages, FilteredByMessageLetters) {
  ChildSetup c = child("msg_filter");
  in_fresh_process(
      c,
      [] {
        require(std::freopen("stdout.txt", "w", stdout) != nullptr, "standard output redirected");
        require(qvutil::open_unit(7, "unit7.txt", "w"), "unit 7 opened");
        qvplot::ps_init({.fileout = "doc", .prt = "WE"});
        require(qvplot::prt_ == "we ", "letters in lower case, padded to three");
        qvplot::ps_msg(0, "dropped note");
        // A negative unit sends the text to that unit and not to the terminal. The note arrives
        // although plain notes are filtered out.
        qvplot::ps_msg(0, "note to unit 7 only", -7);
        qvplot::ps_msg(1, "shown warning");
        qvplot::ps_exit();
        qvutil::close_unit(7);
      },
      "shown warning");
  EXPECT_EQ(read_file(c.dir + "/unit7.txt"), "note to unit 7 only\n");
  EXPECT_EQ(read_file(c.dir + "/stdout.txt"), "");  // no terminal copy of either note
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

TEST(Messages, FatalMessageEndsTheDocument) {
  ChildSetup c = child("msg_fatal");
  EXPECT_EXIT(
      {
        ::setenv("HOME", c.home.c_str(), 1);
        if (::chdir(c.dir.c_str()) != 0) std::_Exit(2);
        qvplot::ps_init({.fileout = "doc", .prt = "X"});
        qvplot::ps_out({"1 pop"});
        qvplot::ps_msg(3, "Something is badly wrong!");
      },
      testing::ExitedWithCode(3), "FATAL ERROR.*\n     Something is badly wrong!");
  // Read after the child has left through the fatal message: the trailer in the file shows that
  // the document was completed and written out first.
  std::string text = read_file(c.dir + "/doc.ps");
  EXPECT_EQ(trailer_of(text), trailer(1));
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

TEST(Messages, AFailedOutputFileEndsTheRunWithoutItsTrailer) {
  ChildSetup c = child("msg_ps_full");
  // /dev/full can be opened like a normal file but refuses writes as if the disk were full. The
  // link gives it the name of the output file, so ps_init succeeds and the failure comes with the
  // writing.
  std::filesystem::create_symlink("/dev/full", c.dir + "/doc.ps");
  EXPECT_EXIT(
      {
        ::setenv("HOME", c.home.c_str(), 1);
        if (::chdir(c.dir.c_str()) != 0) std::_Exit(2);
        qvplot::ps_init({.fileout = "doc", .prt = "X"});
        for (int i = 0; i < 2000; ++i) qvplot::ps_out({"1 pop"});
        qvplot::ps_exit();
        std::_Exit(0);  // the lost page was not noticed
      },
      testing::ExitedWithCode(3), "FATAL ERROR.*\n     Write error on file 'doc.ps'!");
}

// Any fatal message while a document is open ends it before the process ends: a write
// failure of another unit, and a direct fatal message of the utility package.
TEST(Messages, AnyFatalMessageEndsTheOpenDocument) {
  // The calls are stored as functions and run inside the child, after the document is open. The
  // number case is fatal because 1e300 does not fit the text of a converted number.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"data file fails", [] {
         if (!qvutil::open_unit(70, "data.txt", "w")) std::_Exit(2);
         // Long enough not to fit into a buffer of a few kilobytes, so that the full device is
         // reached by this write and not at a later flush.
         qvutil::write_record(70, std::string(20000, 'x'));
       }},
      {"number conversion", [] { qvplot::ps_out({qvutil::r2c(1e300, "F.2")}); }},
      {"plain fatal message", [] { qvutil::msg(3, "boom"); }},
  };
  for (const auto& [what, call] : cases) {
    // The first letter of the text names the directory, "data file fails" giving msg_any_fatal_d.
    // Letters other than d and n end up as p, so a further case needs a branch of its own to get
    // its own directory.
    ChildSetup c = child(std::string("msg_any_fatal_") + (what[0] == 'd' ? "d" : what[0] == 'n' ? "n" : "p"));
    std::filesystem::create_symlink("/dev/full", c.dir + "/data.txt");
    EXPECT_EXIT(
        {
          ::setenv("HOME", c.home.c_str(), 1);
          if (::chdir(c.dir.c_str()) != 0) std::_Exit(2);
          qvplot::ps_init({.fileout = "doc", .prt = "X"});
          qvplot::ps_out({"1 pop"});
          call();
          std::_Exit(0);
        },
        testing::ExitedWithCode(3), "FATAL ERROR")
        << what;
    const std::string text = read_file(c.dir + "/doc.ps");
    EXPECT_EQ(trailer_of(text), trailer(1)) << what;
    EXPECT_RENDERS(c.dir + "/doc.ps");
  }
}

// A fatal message inside an open procedure, with a figure and a save open in it: the end of
// the document closes them, the procedure executed, so that the page renders what was drawn.
TEST(Messages, FatalMessageInsideAnOpenProcedureClosesIt) {
  ChildSetup c = child("msg_fatal_open");
  EXPECT_EXIT(
      {
        ::setenv("HOME", c.home.c_str(), 1);
        if (::chdir(c.dir.c_str()) != 0) std::_Exit(2);
        qvplot::ps_init({.fileout = "doc", .prt = "X"});
        qvplot::ps_out({"{GS", "(a { in a string)pop % a { in a comment"}, 1);
        qvplot::ps_out({"/QPstate save def", "NP 0. 0. M 100. 100. L"});
        qvplot::ps_msg(3, "Something is badly wrong!");
      },
      testing::ExitedWithCode(3), "Something is badly wrong!");
  const std::string text = read_file(c.dir + "/doc.ps");
  // Closing goes from the inside out. The last GR answers the GS behind the opening brace, and the
  // single } answers that brace: the braces in the string and in the comment must not be counted,
  // or more would be written. exec then runs the procedure before the page is shown.
  EXPECT_NE(text.find("M 100. 100. L GR QPstate restore GR } exec\nGS showpage GR"), std::string::npos) << text;
  EXPECT_EQ(trailer_of(text), trailer(1));
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

// By default two decimals are kept, trailing zeros go and the point stays: 2.0 gives "2.". A value
// rounded to zero loses its minus sign. The 5 in F5.2 is not the total width as in Fortran: the
// result has 8 characters.
TEST(NumberTexts, PackageDefaultsAndFormats) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {qvplot::r2c(3.14159), "3.14"},   {qvplot::r2c(2.5), "2.5"},         {qvplot::r2c(2.0), "2."},
      {qvplot::r2c(-0.001), "0."},      {qvplot::r2c(595.8425), "595.84"}, {qvplot::r2c(3.14159, "F5.2"), "    3.14"},
      {qvplot::i2c(12), "12"},          {qvplot::i2c(-42, "I5"), "   -42"}, {qvplot::r2c(0.283465, "F*6"), "0.283465"},
  };
  for (const Case& k : cases) {
    // The texts have a constant length of 64, filled with blanks on the right. Blanks on the left
    // belong to the format, so the comparison strips the right end alone.
    EXPECT_EQ(k.got.size(), 64u) << k.want;
    EXPECT_EQ(test_support::rtrim(k.got), k.want);
  }
  // Trailing blanks count towards the length.
  EXPECT_EQ(qvplot::int_len("abc  "), 5);
}

}  // namespace

TEST(Document, LengthUnitOfOneDocumentDoesNotShrinkTheNextSheet) {
  ChildSetup c = child("doc_unit_kept");
  in_fresh_process(c, [] {
    // With a unit of 10 mm the box 1 2 10 5 means 10 20 100 50 mm. It stays in force for the next
    // document, which names neither box nor unit. Were the bare numbers carried over without their
    // unit, the box could come out ten times too small.
    qvplot::ps_init({.punit = 10, .bbox = std::array<double, 4>{1, 2, 10, 5}, .fileout = "tenth"});
    qvplot::ps_exit();
    qvplot::ps_init({.fileout = "plain"});
    qvplot::ps_exit();
  });
  // Both documents describe the same sheet and the same box of 10 x 20 to 100 x 50 mm.
  auto sheet_lines = [&](const char* name) {
    std::vector<std::string> kept;
    for (const auto& line : split_lines(read_file(c.dir + "/" + name + ".ps")))
      if (line.rfind("%%BoundingBox:", 0) == 0 || line.find("PageSize") != std::string::npos) kept.push_back(line);
    return kept;
  };
  // Makes sure that both lines were found, as two empty lists would compare equal below.
  EXPECT_EQ(sheet_lines("tenth").size(), 2u);
  EXPECT_EQ(sheet_lines("plain"), sheet_lines("tenth"));
  EXPECT_RENDERS(c.dir + "/tenth.ps");
  EXPECT_RENDERS(c.dir + "/plain.ps");
}

// A file unit left open at each switch would add up to 120 over the loop. The file is replaced in
// each round, so the one checked at the end comes from the last round and has a single page.
TEST(Document, ManySwitchesBetweenStandardOutputAndFilesKeepOneFileUnit) {
  ChildSetup c = child("doc_unit_switches");
  in_fresh_process(c, [] {
    require(std::freopen("stdout.ps", "w", stdout) != nullptr, "standard output redirected");
    for (int round = 0; round < 120; ++round) {
      qvplot::ps_init({.fileout = "*"});
      qvplot::ps_exit();
      qvplot::ps_init({.fileout = "file"});
      qvplot::ps_exit();
    }
  });
  EXPECT_EQ(trailer_of(read_file(c.dir + "/file.ps")), trailer(1));
  EXPECT_RENDERS(c.dir + "/file.ps");
}

TEST(Document, LongOutputPathStillRenders) {
  ChildSetup c = child("doc_long_path");
  // Folders of 60, 60 and 60 characters with two slashes make a path of 182 characters before the
  // file name is added.
  const std::string deep = std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(60, 'c');
  // The folders have to exist beforehand, since an output file that cannot be opened is fatal.
  std::filesystem::create_directories(c.dir + "/" + deep);
  in_fresh_process(c, [deep] {
    qvplot::ps_init({.fileout = deep + "/doc"});  // the page identification shows the whole name
    qvplot::ps_exit();
  });
  std::string text = read_file(c.dir + "/" + deep + "/doc.ps");
  // The last folder name must appear in one piece, neither cut off nor broken by a line end.
  EXPECT_NE(text.find(std::string(60, 'c')), std::string::npos);
  EXPECT_RENDERS(c.dir + "/" + deep + "/doc.ps");
}
