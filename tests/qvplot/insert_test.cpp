// Embedded PostScript files: direct insertion, forms defined and drawn by name, the bounding
// box taken from the file, the copy of long lines, the messages and refusals.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "qvplot/qvplot.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using test_support::read_file;
using test_support::tokens_of;
using test_support::write_file;

// A small picture: a header line that is copied, structuring comments that are not, a
// comment line and a drawing line with trailing blanks.
const char* const picture =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 0 0 200 100\n"
    "%%EndComments\n"
    "% a plain comment stays\n"
    "newpath 0 0 moveto 200 100 lineto stroke   \n"
    "%%EOF\n";

// The placement of a picture at the lower left corner of frame 1 at scale 1: one point of
// the file is one point on the page.
const std::string at_corner = "500. 300. XL 3.527778E0 3.527778E0 scale H 0. 0. XL";

// Frame 1: 0..10 by 0..5 on the default 200 x 140 mm at (50, 30). Frame 3: disabled.
class Insert : public test_support::CapturedDocumentTest {
 protected:
  // The folder name is the prefix plus the test's name, for example ins_RefusedForms, so the tests
  // do not share files. The prefix here and in open_document must stay the same, because file()
  // writes into dir_ and does not create it.
  void SetUp() override {
    dir_ = std::string("ins_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    open_document("ins_", "i");
    qvplot::ps_frame(1, 0, 0, 10, 5);
    // The equal ends 1 and 1 disable frame 3. What this call prints is caught and thrown away, so
    // it shows up neither in the test log nor in the messages a test checks later.
    testing::internal::CaptureStderr();
    qvplot::ps_frame(3, 1, 0, 1, 5);
    testing::internal::GetCapturedStderr();
  }
  // Writes a file into the document's folder and returns its name.
  std::string file(const std::string& name, const std::string& text) {
    // The name is returned with its folder, so it can go straight into the file argument. It also
    // appears unchanged in the "% Begin" and "% End" lines, which is why the expected texts are
    // built from it.
    write_file(dir_ + "/" + name, text);
    return dir_ + "/" + name;
  }
  // The text that one stretch of calls writes, and what went to standard error.
  std::pair<std::string, std::string> text_and_messages(const std::function<void()>& draw) {
    // GoogleTest allows one capture of standard error at a time, so the calls passed in must not
    // start their own. The capture is ended in the return statement, after the written text has
    // been fetched, and has to end before the next use.
    testing::internal::CaptureStderr();
    doc_->mark();
    draw();
    std::string t = doc_->since();
    return {t, testing::internal::GetCapturedStderr()};
  }
  // The messages are dropped here. A test that should notice an unexpected error has to use
  // text_and_messages.
  std::string text(const std::function<void()>& draw) { return text_and_messages(draw).first; }
  // This hides the base class's function of the same name, hence the qualified call. Joining the
  // tokens makes line breaks in the output irrelevant, so only their order and spelling are
  // compared.
  std::string tokens(const std::function<void()>& draw) { return joined(CapturedDocumentTest::tokens(draw)); }
  // The form's bounding box as the definition writes it: the text between "/BBox[" and "]".
  static std::string bbox_of(const std::string& ps) {
    // The 6 is the length of "/BBox[". Blanks are kept on purpose: a box copied from a file gives
    // " 0 0 200 100 " with a leading blank, while one passed as numbers gives "10 20 110 220 "
    // without it.
    const auto at = ps.find("/BBox[");
    if (at == std::string::npos) return "(none)";
    return ps.substr(at + 6, ps.find(']', at) - at - 6);
  }
  std::string dir_;
};

TEST_F(Insert, DirectInsertionCopiesTheFileInASaveAndRestore) {
  const std::string pic = file("pic.eps", picture);
  // The page counts in tenths of a millimetre: the corner at 50 and 30 mm is 500 and 300, and a
  // point of 25.4/72 mm is 3.527778 units. Blanks after the file name are ignored. The picture's
  // own showpage must do nothing, or it would put out the page early, and the closing restore
  // undoes whatever the picture changed.
  EXPECT_EQ(text([&] { qvplot::ps_insert({.n = 1, .file = pic + "  ", .xl = 0, .yb = 0}); }),
            "/QPstate save def /showpage{}BD 500. 300. XL 3.527778E0 3.527778E0 scale H 0. 0.\nXL\n"
            "% Begin imported PS file: " + pic +
                "\n%!PS-Adobe-3.0 EPSF-3.0\n% a plain comment stays\nnewpath 0 0 moveto 200 100 lineto stroke\n"
                "% End imported PS file: " +
                pic + "\nQPstate restore\n");
}

TEST_F(Insert, PlacementScaleAndOffsets) {
  const std::string pic = file("pic.eps", picture);
  struct Case {
    const char* what;
    qvplot::PsInsertArgs args;
    const char* want;
  };
  // Frame 1 is 2000 by 1400 units. In the second case xu 5 gives 500 + 5 * 200 = 1500 and yu 1
  // gives 300 + 1400 / 5 = 580; in the third the centre is 500 + 1000 and 300 + 700. The offset is
  // written after the scale, so it grows with it: in the first case 14.17 points at 7.055556 units
  // make 100 units, or 10 mm on the page.
  const Case cases[] = {
      {"sx 2, sy absent: both scales 2/pssf; dx 5 at scale 1 is 5 mm = 14.17 points",
       {.n = 1, .file = pic, .xl = 0, .dx = 5, .yb = 0, .sx = 2},
       "500. 300. XL 7.055556E0 7.055556E0 scale H 14.17 0. XL"},
      {"user coordinates, rotation and both scales",
       {.n = 1, .file = pic, .xu = 5, .yu = 1, .angle = 1.5707963267948966, .sx = 1, .sy = 0.5},
       "1500. 580. XL 90. RT 3.527778E0 1.763889E0 scale H 0. 0. XL"},
      {"the frame's clip switch", {.n = 1, .file = pic, .xc = 0, .ym = 0, .clip = 1},
       "RC1 1500. 1000. XL 3.527778E0 3.527778E0 scale H 0. 0. XL"},
  };
  for (const auto& c : cases) {
    const std::string t = text([&] { qvplot::ps_insert(c.args); });
    // Only the part ahead of the copied file is compared. If that marker were absent, find would
    // return npos, substr would keep the whole text and the comparison would fail instead of
    // passing unnoticed.
    EXPECT_EQ(tokens_of(t.substr(0, t.find("% Begin"))), tokens_of("/QPstate save def /showpage{}BD " + std::string(c.want)))
        << c.what;
  }
}

TEST_F(Insert, FormIsDefinedThenDrawnByName) {
  const std::string pic = file("pic.eps", picture);
  // The file is stored as a stream that ends at the marker, so the picture is written once and can
  // be drawn many times. The drawing procedure sets the stream back to position 0 before running
  // it; without that a second drawing would start at the end of the data. As a frame is given, the
  // first drawing follows the definition in the same call.
  EXPECT_EQ(text([&] { qvplot::ps_insert({.n = 1, .file = pic, .xl = 0, .yb = 0, .form = "A"}); }),
            "/Image_A currentfile<</Filter/SubFileDecode/DecodeParms\n"
            "<</EODCount 0/EODString(*QP_EOD*)>> >>/ReusableStreamDecode filter\n"
            "% Begin imported PS file: " +
                pic +
                "\n%!PS-Adobe-3.0 EPSF-3.0\n% a plain comment stays\nnewpath 0 0 moveto 200 100 lineto stroke\n"
                "% End imported PS file: " +
                pic +
                "\n*QP_EOD* def\n"
                "/A << /FormType 1/BBox[ 0 0 200 100 ]\n"
                "/Matrix [1 0 0 1 0 0]/PaintProc{pop/QPstate save def\n"
                "/showpage{}def/setpagedevice/pop load def Image_A 0 setfileposition Image_A\n"
                "cvx exec QPstate restore}bind>>def GS 500. 300. XL 3.527778E0 3.527778E0 scale H\n"
                "0. 0. XL\nA execform GR\n");
  // Drawn again by name, without the file: only the drawing.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(tokens([] { qvplot::ps_insert({.n = 1, .xl = 100, .yb = 0, .form = "A  "}); }),
              tokens_of("GS 1500. 300. XL 3.527778E0 3.527778E0 scale H 0. 0. XL A execform GR"));
}

TEST_F(Insert, FormWithoutFrameIsNamedAfterTheFile) {
  std::filesystem::create_directories(dir_ + "/pics");
  const std::string pic = file("pics/logo.eps", picture);
  // Without a frame the call only defines. With no form name either, the last part of the path is
  // taken, extension included: pics/logo.eps becomes logo.eps.
  const std::string t = text([&] { qvplot::ps_insert({.file = pic}); });
  EXPECT_TRUE(t.starts_with("/Image_logo.eps currentfile")) << t;
  EXPECT_TRUE(t.ends_with("cvx exec QPstate restore}bind>>def\n")) << t << ": nothing drawn";
  // The entry at index nf is the form defined last. Its trailing blanks are removed before the
  // comparison, so padding in the table does not matter.
  const auto& st = qvplot::detail::state();
  EXPECT_EQ(qvutil::trim_right(st.forms(st.nf)), "logo.eps");
  EXPECT_EQ(tokens([] { qvplot::ps_insert({.n = 1, .xl = 0, .yb = 0, .form = "logo.eps"}); }),
            tokens_of("GS " + at_corner + " logo.eps execform GR"));
}

TEST_F(Insert, BoundingBoxOfTheForm) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<std::array<int, 4>> bbox;
    const char* want;
  };
  // In the last case each of the first four numbers takes 8 characters with its blank, so 4 * 8 =
  // 32 are kept and " 5" is lost. The blank at the end of the wanted text is the one the
  // definition puts before the closing bracket.
  const Case cases[] = {
      {"the trailer's box after (atend)",
       "%!PS\n%%BoundingBox:   (atend)\n0 0 moveto\n%%Trailer\n%%BoundingBox: 0 0 200 100\n", std::nullopt,
       " 0 0 200 100 "},
      {"after (atend) the last box wins",
       "%!PS\n%%BoundingBox: (atend)\n%%BoundingBox: 1 1 2 2\n%%BoundingBox: 3 3 4 4\n", std::nullopt, " 3 3 4 4 "},
      {"without (atend) the first box wins", "%%BoundingBox: 1 2 3 4\n%%BoundingBox: 5 6 7 8\n", std::nullopt,
       " 1 2 3 4 "},
      {"no box in the file", "%!PS\n", std::nullopt, "0 0 1000 1000 "},
      {"a box given: the file's box is ignored", picture, std::array<int, 4>{10, 20, 110, 220}, "10 20 110 220 "},
      {"four zeros count as no box", picture, std::array<int, 4>{0, 0, 0, 0}, " 0 0 200 100 "},
      {"the box text is cut after 32 characters", "%%BoundingBox: 1000000 2000000 3000000 4000000 5\n",
       std::nullopt, " 1000000 2000000 3000000 4000000 "},
  };
  int k = 0;
  for (const auto& c : cases) {
    // The counter gives each case its own form and its own file, F1 with F1.ps and so on, since
    // all cases write into the same document.
    const std::string form = std::string("F").append(std::to_string(++k));
    const std::string f = file(form + ".ps", c.file);
    const std::string t = text([&] { qvplot::ps_insert({.file = f, .form = form, .bbox = c.bbox}); });
    EXPECT_EQ(bbox_of(t), c.want) << c.what;
  }
}

TEST_F(Insert, LongLinesComeOutWhole) {
  std::string long_line(600, 'x');
  long_line[0] = '%';
  std::string huge_line = "% ";        // spans several reading pieces, blanks inside
  huge_line.append(70000, 'y').append(70000, ' ').append("z");
  // A structuring comment of 300 characters must be left out as a whole. If only its first piece
  // were recognised, the rest would land in the document as PostScript code.
  std::string long_comment(300, 'c');
  long_comment.replace(0, 2, "%%");
  std::string trailing = "% ends in blanks";
  // This is the counterpart to the blanks inside huge_line: here nothing follows them, so they
  // must go. A reader working in pieces can decide this only when it meets the next character or
  // the line end.
  trailing.append(70000, ' ');
  const std::string f = file("long.ps", long_line + "\n" + long_comment + "\n" + huge_line + "\n" + trailing +
                                            "\n%%BoundingBox: 9 9 9 9\n% no line end");
  const std::string t = text([&] { qvplot::ps_insert({.n = 1, .file = f, .xl = 0, .yb = 0}); });
  const auto lines = test_support::split_lines(t);
  // The nine lines are two of placement, the "% Begin" line, four copied lines, the "% End" line
  // and the restore. The last file line has no line end of its own but must get one, or "% End"
  // would run on behind it. The assertion stops the test before the indices below could reach past
  // the end.
  ASSERT_EQ(lines.size(), 9u) << t.substr(0, 400);
  EXPECT_EQ(lines[3], long_line);
  EXPECT_EQ(lines[4], huge_line);
  EXPECT_EQ(lines[5], "% ends in blanks");
  EXPECT_EQ(lines[6], "% no line end");
  EXPECT_EQ(t.find("%%"), std::string::npos) << "no structuring comment is copied";
}

TEST_F(Insert, MessagesAndNothingWritten) {
  const std::string pic = file("pic.eps", picture);
  using namespace std::string_literals;
  // The s suffix is needed for the texts with a NUL byte: a string built from a plain literal
  // would end at the first NUL and the case would test nothing.
  const std::string nul = file("nul.ps", "%!PS\n0 0 moveto\0\n"s);
  // A NUL byte far behind the first reading piece.
  const std::string late = file("late.ps", "%!PS\n" + std::string(200000, ' ') + "\n\0"s);
  const std::string dos = file("dos.eps", "\xC5\xD0\xD3\xC6\x20\x00\x00\x00%!PS-Adobe-3.0 EPSF-3.0\n"s);
  const std::string not_text = " is not a PostScript text file!  Nothing inserted.";
  struct Case {
    const char* what;
    qvplot::PsInsertArgs args;
    std::string message;                 // empty: no message
  };
  // The case of the disabled frame names a missing file and still expects silence, so the frame
  // has to be checked before the file is opened. The late NUL byte is expected to leave no output
  // at all, so a file must be examined to its end before anything is written.
  const Case cases[] = {
      {"unknown form", {.n = 1, .form = "B"}, "A form 'B' has not yet been set up!  Skipped."},
      {"unknown form, name as passed", {.n = 1, .form = " B "}, "A form ' B ' has not yet been set up!  Skipped."},
      {"missing file", {.n = 1, .file = dir_ + "/nope.eps  "}, "File " + dir_ + "/nope.eps not found or cannot be opened!"},
      {"a folder is no file", {.n = 1, .file = dir_}, "File " + dir_ + " not found or cannot be opened!"},
      {"disabled frame: silent, the file is not read", {.n = 3, .file = dir_ + "/nope.eps"}, ""},
      {"negative frame: silent", {.n = -1, .file = pic}, ""},
      {"neither file nor form", {.n = 1, .xl = 0, .yb = 0}, ""},
      {"blank texts count as absent", {.n = 1, .file = "  ", .form = " "}, ""},
      {"a NUL byte: no PostScript text", {.n = 1, .file = nul}, "File " + nul + not_text},
      {"a NUL byte late in the file", {.n = 1, .file = late}, "File " + late + not_text},
      {"the header of a binary EPS file", {.n = 1, .file = dos}, "File " + dos + not_text},
      {"nor as a form", {.file = dos, .form = "D"}, "File " + dos + not_text},
      {"a place the page cannot hold", {.n = 1, .file = pic, .xu = 1e300, .yu = 0},
       "Parameter xu is too large to be written on the page!  Nothing drawn."},
      {"an offset the page cannot hold", {.n = 1, .file = pic, .xl = 0, .yb = 0, .dy = 1e300},
       "Parameter dy is too large to be written on the page!"},
  };
  // The depth is read once before the loop and compared after each case. A refusal that returns
  // early must take back what the call added to the trace, or the depth would grow from case to
  // case.
  const int depth = qvutil::trace_depth();
  for (const auto& c : cases) {
    auto [t, err] = text_and_messages([&] { qvplot::ps_insert(c.args); });
    EXPECT_EQ(t, "") << c.what;
    // Silent cases need their own branch, because searching for an empty text succeeds in whatever
    // was printed and would hide an unwanted message.
    if (c.message.empty()) {
      EXPECT_EQ(err, "") << c.what;
    } else {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << "\n" << err;
      EXPECT_NE(err.find("ERROR in PS_INSERT"), std::string::npos) << c.what << "\n" << err;
    }
    EXPECT_EQ(qvutil::trace_depth(), depth) << c.what;
  }
}

// A file whose strings, procedures or comments would not close in the document is refused
// with the error that names it, as is the document being written; nothing is inserted, and
// no form is defined. Files that close are copied as before.
TEST_F(Insert, FilesThatDoNotCloseAreRefused) {
  struct Case {
    const char* what;
    const char* text;
    const char* problem;  // nullptr: the file closes and is copied
  };
  const char* const open_string = "a string that does not close";
  const char* const open_procedure = "a procedure that does not close";
  const char* const stray = "the end of a string or procedure that was not begun";
  // The balanced case mixes what a simple count would get wrong: a brace inside a string, a brace
  // and a parenthesis inside a comment, << and >> beside a hexadecimal string, and nested
  // parentheses over two lines. In the last case the parenthesis on the %% line must not count, as
  // that line is not copied; otherwise the string would close there and "two)" would be a stray
  // end.
  const Case cases[] = {
      {"an open string", "newpath (open string\n", open_string},
      {"an escaped parenthesis leaves the string open", "(a\\) b\n", open_string},
      {"an open hexadecimal string", "<48656c6c6f\n", open_string},
      {"an open base-85 string", "<~87cURD]i,\n", open_string},
      {"an open procedure", "/p { 0 0 moveto\n", open_procedure},
      {"a comment ends at a carriage return", "% comment\r{ 0 0 moveto\n", open_procedure},
      {"a procedure end without its start", "0 0 moveto } stroke\n", stray},
      {"a string end without its start", "(a) ) show\n", stray},
      {"balanced strings, procedures and comments", "/p { (}) % } (\n } def << /a <41> >> pop (x\n(y)) pop\n",
       nullptr},
      {"a comment on the last line without its line end", "0 0 moveto % last (", nullptr},
      {"a skipped %% line inside a string", "(one\n%% not copied )\ntwo) pop\n", nullptr},
  };
  int k = 0;
  for (const auto& c : cases) {
    // The counter moves on here, so file 0.ps goes with form 1F, 1.ps with 2F. Each text is tried
    // both in place and as a form.
    const std::string name = file(std::to_string(k++) + ".ps", c.text);
    for (const bool as_form : {false, true}) {
      qvplot::PsInsertArgs a{.n = 1, .file = name, .xl = 0, .yb = 0};
      if (as_form) a.form = std::to_string(k) + "F";
      auto [t, err] = text_and_messages([&] { qvplot::ps_insert(a); });
      if (c.problem) {
        EXPECT_EQ(t, "") << c.what;
        EXPECT_NE(err.find("File " + name + " holds " + c.problem + "!  Nothing inserted."), std::string::npos)
            << c.what << "\n" << err;
      } else {
        EXPECT_NE(t.find("% Begin imported PS file: " + name), std::string::npos) << c.what;
        EXPECT_EQ(err, "") << c.what;
      }
    }
  }
  // The document being written, under any name of its file.
  std::string dotted = "./";
  // The second spelling names the same file through "./", so comparing the names as text would not
  // be enough to recognise the open document.
  dotted += doc_->path();
  for (const std::string& self : {doc_->path(), dotted}) {
    auto [t, err] = text_and_messages([&] { qvplot::ps_insert({.n = 1, .file = self, .xl = 0, .yb = 0}); });
    EXPECT_EQ(t, "") << self;
    EXPECT_NE(err.find("File " + self + " is the document being written!  Nothing inserted."), std::string::npos)
        << err;
  }
}

TEST_F(Insert, FormNamesAreCutTo32Characters) {
  const std::string pic = file("pic.eps", picture);
  const std::string name(40, 'N');
  const std::string t = text([&] { qvplot::ps_insert({.file = pic, .form = name}); });
  EXPECT_EQ(test_support::ps_tokens(t).at(0), "/Image_" + name.substr(0, 32)) << t;
  // The definition cuts the name, but the lookup takes it as passed: 40 characters find nothing,
  // although the form exists under its first 32. The last line of the test draws it with the short
  // name.
  auto [drawn, err] = text_and_messages([&] { qvplot::ps_insert({.n = 1, .form = name}); });
  EXPECT_EQ(drawn, "");
  EXPECT_NE(err.find("A form '" + name + "' has not yet been set up!"), std::string::npos) << err;
  EXPECT_NE(tokens([&] { qvplot::ps_insert({.n = 1, .form = name.substr(0, 32)}); }), "");
}

// A form's stream ends at the marker, and a name that ends a PostScript name breaks the
// definition: both are refused before anything is written.
TEST_F(Insert, RefusedForms) {
  const std::string pic = file("pic.eps", picture);
  const std::string marked = file("marked.ps", "%!PS\n0 0 moveto (*QP_EOD*) show\n");
  // The marker across the boundary of two reading pieces of one line.
  std::string split_line(65533, 'a');
  // The marker takes the offsets 65533 to 65540 of the line, three characters before 65536 and
  // five from there on. The percent sign makes the line a comment, yet the marker counts there
  // too, since the stream filter looks only at the characters.
  split_line[0] = '%';
  const std::string split = file("split.ps", split_line.append("*QP_EOD*\n"));
  const std::string in_comment = file("dsc.ps", "%%Title: *QP_EOD*\n0 0 moveto\n");
  struct Case {
    const char* what;
    qvplot::PsInsertArgs args;
    std::string message;
  };
  // In the last case the file name ends in a backslash, which counts as a path separator like the
  // slash, so an empty name is left. Blanks at the front are refused here, whereas blanks behind a
  // name are accepted elsewhere in these tests.
  const Case cases[] = {
      {"marker in the file", {.n = 1, .file = marked, .form = "M"},
       "File " + marked + " holds the end-of-data marker *QP_EOD* and cannot become a form!  Skipped."},
      {"marker across reading pieces", {.file = split}, "holds the end-of-data marker"},
      {"blank in the name", {.file = pic, .form = "a b"},
       "Form name 'a b' holds characters that end a PostScript name!  Skipped."},
      {"parenthesis", {.file = pic, .form = "x(1)"}, "Form name 'x(1)' holds characters"},
      {"slash", {.file = pic, .form = "/x"}, "Form name '/x' holds characters"},
      {"leading blank", {.file = pic, .form = " x"}, "Form name ' x' holds characters"},
      {"no name left of the file name", {.file = file("end\\", picture)}, "Form name '' holds characters"},
  };
  // A refused form must not leave an entry in the table, or a later call by name would draw
  // something the document never defined.
  const int nf = qvplot::detail::state().nf;
  for (const auto& c : cases) {
    auto [t, err] = text_and_messages([&] { qvplot::ps_insert(c.args); });
    EXPECT_EQ(t, "") << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << "\n" << err;
  }
  EXPECT_EQ(qvplot::detail::state().nf, nf);
  // The marker in a structuring comment is not copied, so it does no harm.
  EXPECT_NE(text([&] { qvplot::ps_insert({.file = in_comment, .form = "D"}); }), "");
}

// One page of ours, written as EPS, inserted into another page in place and as a form.
TEST(InsertOwnPage, RoundTrip) {
  using namespace qvplot;
  test_support::fresh_dir("ins_round");
  ps_init({.bbox = std::array<double, 4>{0, 0, 100, 80}, .eps = 1, .fileout = "ins_round/pic"});
  ps_frame(1, 0, 0, 10, 5, {.xbl = 10, .ybl = 10, .xlen = 80, .ylen = 60});
  ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 5, .lw = 1});
  ps_arrow(1, 5, {.x = 10, .y = 5, .angle = 0.4636476, .fill = 2});
  ps_text(1, {.text = "Ours", .xu = 5, .yu = 2});
  // The picture has to be ended before it is inserted below, so that the file on disk is complete.
  ps_exit();
  EXPECT_RENDERS("ins_round/pic.eps");

  test_support::PsCapture doc("ins_round/d", "page");
  ps_frame(1, 0, 0, 10, 5);
  ps_insert({.n = 1, .file = "ins_round/pic.eps", .xl = 0, .yb = 0});
  // This call defines the form and draws it turned and at half size; the next one passes only the
  // name and its own place, so angle and scale belong to a drawing and not to the form.
  ps_insert({.n = 1, .file = "ins_round/pic.eps", .xl = 100, .yb = 0, .angle = 0.3, .sx = 0.5, .form = "Ours"});
  ps_insert({.n = 1, .xl = 100, .yb = 60, .form = "Ours"});
  ps_line(1, {.x1 = 0, .y1 = 5, .x2 = 10, .y2 = 0});  // the page goes on after the pictures
  doc.close();
  EXPECT_RENDERS(doc.path());
  test_support::render_png(doc.path(), "ins_round/page.png");
}

TEST(InsertDocuments, FormsBelongToTheirDocument) {
  using namespace qvplot;
  test_support::fresh_dir("ins_docs");
  write_file("ins_docs/pic.eps", picture);
  {
    test_support::PsCapture doc("ins_docs/d1", "one");
    ps_frame(1, 0, 0, 10, 5);
    ps_insert({.n = 1, .file = "ins_docs/pic.eps", .xl = 0, .yb = 0, .form = "A"});
    doc.close();
    EXPECT_RENDERS(doc.path());
  }
  test_support::PsCapture doc("ins_docs/d2", "two");
  ps_frame(1, 0, 0, 10, 5);
  testing::internal::CaptureStderr();
  doc.mark();
  ps_insert({.n = 1, .form = "A"});
  EXPECT_EQ(doc.since(), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("A form 'A' has not yet been set up!  Skipped."),
            std::string::npos);
  doc.close();
  EXPECT_RENDERS(doc.path());
}

// A new file of the process starts with no forms, also when the tables of the old file are
// kept: with a new file name while a document is open, and after an end that keeps them.
TEST(InsertDocuments, ANewFileStartsWithNoForms) {
  using namespace qvplot;
  test_support::fresh_dir("ins_files");
  write_file("ins_files/pic.eps", picture);
  ps_init({.fileout = "ins_files/a"});
  ps_frame(1, 0, 0, 10, 5);
  ps_insert({.n = 1, .file = "ins_files/pic.eps", .xl = 0, .yb = 0, .form = "A"});
  ps_insert({.file = "ins_files/pic.eps", .form = "B"});
  const auto unknown_in_new_file = [](const char* what) {
    // The frame must exist before the form is asked for: a frame not set up ends the run, even
    // when the form is unknown too, as the second case of InsertFatal shows.
    ps_frame(1, 0, 0, 10, 5);
    for (const char* form : {"A", "B"}) {
      testing::internal::CaptureStderr();
      ps_insert({.n = 1, .form = form});
      EXPECT_NE(testing::internal::GetCapturedStderr().find("A form '" + std::string(form) +
                                                             "' has not yet been set up!  Skipped."),
                std::string::npos)
          << what << " " << form;
    }
  };
  ps_init({.fileout = "ins_files/b"});  // ends a, keeps the tables
  unknown_in_new_file("new name while open");
  ps_exit(std::nullopt, 0);
  ps_init({.fileout = "ins_files/c"});
  unknown_in_new_file("after an end that keeps the tables");
  ps_exit();
  for (const char* f : {"ins_files/a.ps", "ins_files/b.ps", "ins_files/c.ps"}) EXPECT_RENDERS(f);
  // The first file must hold the drawing operator, which shows that the search below would find
  // one if a form had been carried over.
  EXPECT_NE(read_file("ins_files/a.ps").find("execform"), std::string::npos);
  for (const char* f : {"ins_files/b.ps", "ins_files/c.ps"})
    EXPECT_EQ(read_file(f).find("execform"), std::string::npos) << f;
}

TEST(InsertFresh, BeforeTheFirstPsInit) {
  test_support::ChildSetup setup;
  setup.dir = test_support::fresh_dir("ins_first");
  setup.home = setup.dir + "/home";
  // The library keeps its state for the whole process, and other tests may already have called
  // ps_init, so this needs a process of its own.
  test_support::in_fresh_process(setup, [] {
    write_file("pic.eps", picture);
    const auto m = test_support::messages_of([] {
      qvplot::ps_insert({.n = 1, .file = "pic.eps"});
      qvplot::ps_insert({.file = "missing.eps"});
    });
    // One call names an existing file and the other a missing one, yet both give the same error:
    // the check for ps_init comes ahead of any look at the file.
    const std::string error = " *** ERROR in PS_INSERT:\n     A call of PS_INIT must come first!  Ignored.\n";
    test_support::require(m.others == error + error, "only the error, twice: " + m.others);
  });
}

// Fatal ends: the document is ended first and renders; what the call began is closed.
TEST(InsertFatal, EndTheDocumentAndTheRun) {
  using namespace qvplot;
  struct Case {
    PsInsertArgs args;
    const char* message;
    const char* written;               // a text the document must hold
  };
  // In the first case the definition is already written when the missing frame is noticed, so it
  // stays in the document. The file /proc/self/mem can be opened on Linux, but reading it from the
  // start fails, which brings the error in the middle of an insertion; the restore must still be
  // written to match the save.
  const Case cases[] = {
      {{.n = 4, .file = "ins_fatal/pic.eps", .form = "P"}, "A frame #4 has not yet been set up!", "/P << /FormType 1"},
      {{.n = 7, .form = "P"}, "A frame #7 has not yet been set up!", "%%EOF"},
      {{.n = 1, .file = "/proc/self/mem"}, "Occured while reading the external PS file /proc/self/mem",
       "QPstate restore"},
      {{.file = "/proc/self/mem"}, "Occured while reading the external PS file /proc/self/mem", "%%EOF"},
  };
  test_support::fresh_dir("ins_fatal");
  write_file("ins_fatal/pic.eps", picture);
  int k = 0;
  for (const auto& c : cases) {
    const std::string name = "ins_fatal/f" + std::to_string(++k);
    // The statement runs in a child process, so its exit does not end the tests. The document it
    // leaves on disk is then checked from the parent, and the message is matched against the
    // child's standard error.
    EXPECT_EXIT(
        {
          ps_init({.fileout = name});
          ps_frame(1, 0, 0, 10, 5);
          ps_insert(c.args);
        },
        testing::ExitedWithCode(3), c.message)
        << c.message;
    EXPECT_RENDERS(name + ".ps");
    EXPECT_NE(read_file(name + ".ps").find(c.written), std::string::npos) << name;
  }
}

}  // namespace
