// Header comments, set-up section and prolog of a document, byte for byte, and
// their variants with the paper, the output kind, the comments and the tables.
#include <gtest/gtest.h>

#include <regex>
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
using test_support::split_lines;

// Everything from the first line to "%%EndProlog" of the default document (A4
// landscape) of a program named plot, the creation date masked.
const char* const default_prolog = R"PS(%!PS-Adobe-3.0
%%BoundingBox: 0 0 596 843
%%Orientation: Landscape
%%Title: plot
%%For: tester
%%CreationDate: <date>
%%Creator: QVPLOT (version 0.88g)
%%Pages: (atend)
%%EndComments
%%BeginSetup
<</PageSize[ 596 843 ]>>setpagedevice
%%EndSetup
%%BeginProlog
/QVdict 100 dict def QVdict begin
/BD{bind def}bind def/LD{load def}BD/setpagedevice{pop}BD
/A/add LD/C/clip LD/D/dup LD/E/end LD/I/index LD/N/neg LD
/R/roll LD/X/exch LD/XD{X def}BD/GS/gsave LD/GR/grestore LD
/M/moveto LD/RM/rmoveto LD/L/lineto LD/RL/rlineto LD
/NP{GS newpath}BD/CL/closepath LD
/CP/currentpoint LD/CX{CP pop}BD/CY{CP X pop}BD /XL/translate LD/RT/rotate LD
/UT{X N X N XL}def /XF/transform LD/IX/itransform LD /LW/setlinewidth LD
/LC/setlinecap LD/LJ/setlinejoin LD /ML/setmiterlimit LD/ST/stroke LD/AT/arct LD
/RC/rectclip LD/RF/rectfill LD/RS/rectstroke LD /S/show LD/P{stringwidth RM}BD
/H{0. 0. M}def/FI{fill GR}BD /MS{GS stroke GR}BD /OL{true charpath}BD
/OS{OL MS}BD /OF{X OL GS SC FI MS}BD /OC{OL C}BD
/SW{stringwidth pop}BD/AP{aload pop}BD /HS{( )SW X mul 0. RM}BD
/AH{N 0. M N X N D 2 I N X 5 -1 R N 1 I N 3 PL CL}BD
/AB{2 I M 0. X N 3 -1 R N 1 I N 1 I 5 I N 0. 4 PL CL}BD
/AC{clippath{exec}repeat eoclip newpath}BD
/AX{0. 0. 0. SL /halw currentlinewidth .5 mul def}BD
/TL{CX H -.5 mul/sw XD 0.4 mul/fs XD round cvi D 360.
div round 360 mul sub/rt XD 0. sw rt sin abs mul D 2.
mul fs 0. gt{N D my gt{/my XD}{pop}ifelse N}{D my
lt{/my XD}{pop}ifelse}ifelse RM rt RT sw fs abs N RM}BD
/TM{D halw X 0. gt{N}if D 3 1 R sub 3 1 R M 0. X RL ST}BD
/QA{H X D 0. L X 0. X RL N 0. RL CL}BD
/QR{/rd XD/ht XD/wd XD wd 2. div 0. M wd 0. wd ht rd AT
wd ht 0. ht rd AT 0. ht 0. 0. rd AT 0. 0. wd 0. rd AT CL}def
/SR{GS AP D .05 mul LW D 3 1 R 1.08 mul A 3 1 R .08 mul sub D CX sub N
3 1 R X M 0. RL ST GR}BD /SH{1. 0. 3 -1 R 1. 0. 0. 6 array astore concat}BD
/SP{2 array astore BD}BD /GP{XF GR IX SP}BD/GM{CP GR M}BD /x^ 0. def/x_ 0. def
/MX{x^ x_ gt{x^}{x_}ifelse CY M}BD /CT 16 array BD /PT 8 array BD
/SC{CT X get AP setrgbcolor}BD /LP{PT X get AP setdash}BD
/RA{D load length 2 index ge{pop pop}{D load 3 -1 R array D 3 1 R copy pop store}ifelse}BD
/SL{M RL ST}BD/PL{{RL}repeat}BD /CS{/fs XD 1 I GS H OL flattenpath pathbbox
3 -1 R sub -2. div X 3 -1 R sub -2. div
fs 28. div sub X 4 array astore/pc XD GR}BD
/PC{{RM pc AP GS RM exec GR}repeat}BD /CFdict 4 dict def/M2L{/M/L LD}BD
/CF{CFdict begin/px 0. def/py 0. def /M{moveto/M/lineto LD}BD
/XL{2 copy py sub X px sub X translate/py XD/px XD}BD}BD
/udo 0 def/XO/execuserobject LD
/DO{udo D 1 A/udo XD X 1 I def X defineuserobject}BD
/TA{true charpath pathbbox D yt gt{/yt XD}{pop}ifelse
/xr XD D yb lt{/yb XD}{pop}ifelse/xl XD}BD
/TB{H GS xl tx sub yb tx sub XL tx tx A D xr A xl sub X yt A yb sub}BD
/FT [/Courier/Courier-Bold/Courier-Oblique/Courier-BoldOblique
/Times-Roman/Times-Bold/Times-Italic/Times-BoldItalic
/Helvetica/Helvetica-Bold/Helvetica-Oblique
/Helvetica-BoldOblique/Helvetica-Narrow/Helvetica-Narrow-Bold
/Helvetica-Narrow-Oblique/Helvetica-Narrow-BoldOblique
/AvantGarde-Book/AvantGarde-Demi/AvantGarde-BookOblique
/AvantGarde-DemiOblique/Bookman-Light/Bookman-Demi
/Bookman-LightItalic/Bookman-DemiItalic
/NewCenturySchlbk-Roman/NewCenturySchlbk-Bold
/NewCenturySchlbk-Italic/NewCenturySchlbk-BoldItalic
/Palatino-Roman/Palatino-Bold/Palatino-Italic/Palatino-BoldItalic
/ZapfChancery-MediumItalic/Symbol/ZapfDingbats] def
/QVLatin1Encoding [
/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef
/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef
/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef
/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef/.notdef
/space/exclam/quotedbl/numbersign/dollar/percent/ampersand
/quoteright/parenleft/parenright/asterisk/plus/comma/minus
/period/slash/zero/one/two/three/four/five/six/seven/eight/nine
/colon/semicolon/less/equal/greater/question/at/A/B/C/D/E/F/G/H
/I/J/K/L/M/N/O/P/Q/R/S/T/U/V/W/X/Y/Z/bracketleft/backslash
/bracketright/asciicircum/underscore/quoteleft/a/b/c/d/e/f/g/h/i
/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/braceleft/bar/braceright
/asciitilde/.notdef
/daggerdbl/guilsinglleft/quotedblleft/bullet/fraction/emdash
/Lslash/OE/dagger/guilsinglright/quotedblright/quotesingle
/quotedblbase/endash/lslash/oe/dotlessi/grave/acute/circumflex
/tilde/macron/breve/dotaccent/dieresis/ellipsis/ring/cedilla
/perthousand/hungarumlaut/ogonek/caron/florin/exclamdown/cent
/sterling/currency/yen/brokenbar/section/dieresis/copyright
/ordfeminine/guillemotleft/logicalnot/hyphen/registered/macron
/degree/plusminus/twosuperior/threesuperior/acute/mu/paragraph
/periodcentered/cedilla/onesuperior/ordmasculine/guillemotright
/onequarter/onehalf/threequarters/questiondown/Agrave/Aacute
/Acircumflex/Atilde/Adieresis/Aring/AE/Ccedilla/Egrave/Eacute
/Ecircumflex/Edieresis/Igrave/Iacute/Icircumflex/Idieresis/Eth
/Ntilde/Ograve/Oacute/Ocircumflex/Otilde/Odieresis/multiply
/Oslash/Ugrave/Uacute/Ucircumflex/Udieresis/Yacute/Thorn
/germandbls/agrave/aacute/acircumflex/atilde/adieresis/aring/ae
/ccedilla/egrave/eacute/ecircumflex/edieresis/igrave/iacute
/icircumflex/idieresis/eth/ntilde/ograve/oacute/ocircumflex
/otilde/odieresis/divide/oslash/ugrave/uacute/ucircumflex
/udieresis/yacute/thorn/ydieresis] def
/ReEncode{D D findfont D length dict begin
 {1 I/FID ne{def}{pop pop}ifelse}forall
 /Encoding QVLatin1Encoding def currentdict end definefont def}BD
/RE{FT X 1 sub get ReEncode}BD
/SF{FT 3 -1 R 1 sub get X 1.2 mul selectfont}BD
/FR{currentfont X scalefont setfont}BD
CT   1 [ 0.000 0.000 0.000] put
CT   2 [ 1.000 0.000 0.000] put
CT   3 [ 0.000 1.000 0.000] put
CT   4 [ 0.000 0.000 1.000] put
CT   5 [ 1.000 1.000 0.000] put
CT   6 [ 1.000 0.000 1.000] put
CT   7 [ 0.000 1.000 1.000] put
CT   8 [ 1.000 0.600 0.000] put
CT   9 [ 0.600 0.100 0.800] put
CT  10 [ 0.600 1.000 0.100] put
CT  11 [ 0.600 0.300 0.200] put
CT  12 [ 0.500 1.000 0.800] put
CT  13 [ 0.500 0.500 0.500] put
CT  14 [ 0.800 0.800 0.800] put
CT  15 [ 1.000 1.000 1.000] put
PT 0 [[]0.] put
PT 1 [[30 10]0.] put
PT 2 [[20]0.] put
PT 3 [[7 13]0.] put
PT 4 [[6 7 6 11]0.] put
PT 5 [[20 7 6 7]0.] put
PT 6 [[20 7 6 7 6 7]0.] put
PT 7 [[20 7 6 7 6 7 6 7]0.] put
595.84 0. XL 90. RT
0.283465 D scale
9 RE
9 50. SF
4. LW
%%EndProlog)PS";

// The second directory takes the first one's name with _home added, so the two of a test stay
// apart. Documents are read back from the dir member once the child has run.
ChildSetup child(const std::string& name) {
  return {test_support::fresh_dir(name), test_support::fresh_dir(name + "_home")};
}

// Has to run in the child before ps_init, as the default title and the default file name come from
// the program name. The command line has that name as its single element, hence the count of 1.
void name_program(const char* argv0) {
  const char* argv[] = {argv0};
  qvutil::set_command_line(1, argv);
}

// The lines up to "%%EndProlog", with the creation date masked.
std::vector<std::string> prolog_lines(const std::string& text) {
  // Without an "%%EndProlog" line the result runs on to the end of the text. Callers notice that,
  // because they compare the whole list or its last element with the marker.
  std::vector<std::string> out;
  for (const std::string& line : split_lines(text)) {
    // rfind with start position 0 can match only at the beginning of the line, so it serves as a
    // prefix test. The replacement is the same text that default_prolog carries, which lets the
    // two compare equal on any day.
    out.push_back(line.rfind("%%CreationDate: ", 0) == 0 ? "%%CreationDate: <date>" : line);
    // The test follows the push, so the marker line itself is the last element returned.
    if (line == "%%EndProlog") break;
  }
  return out;
}

// Compares whole lines, not parts of them. "%!PS-Adobe-3.0" is therefore not found in a document
// whose first line is "%!PS-Adobe-3.0 EPSF-3.0", and the encapsulated case below relies on that.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  for (const std::string& l : lines)
    if (l == want) return true;
  return false;
}

// Uses ps_init without arguments, so each default shows up in the text: paper, orientation, title,
// For text, tables and the settings after the scale.
TEST(Prolog, DefaultDocumentByteForByte) {
  ChildSetup c = child("prolog_default");
  // The document file is what comes back from the child. The command line and the library state
  // set in the lambda belong to that process and do not carry over into other tests.
  in_fresh_process(c, [] {
    // The full path and the upper-case extension are deliberate: the expected title is "plot" and
    // the expected file plot.ps, so both the directory and ".EXE" have to be dropped.
    name_program("/usr/local/bin/plot.EXE");
    qvplot::ps_init();
    qvplot::ps_exit();
  });
  std::string path = c.dir + "/plot.ps";
  std::string text = read_file(path);
  // Compared as lists of lines, so a failure shows the lines that differ. Only the document side
  // needs masking, since the literal already holds the placeholder.
  EXPECT_EQ(prolog_lines(text), split_lines(default_prolog));

  // The creation date is the date string of the document start.
  std::smatch m;
  // Searches the raw text, because prolog_lines has masked the date. The newline at each end makes
  // the pattern cover a whole line, and the double blanks after the year and after the time are
  // part of the format.
  EXPECT_TRUE(std::regex_search(text, m,
                                std::regex(R"(\n%%CreationDate: \d\d [A-Z][a-z]{2} \d{4}  \d\d:\d\d:\d\d  [+-]\d{4}\n)")));

  // The trailer ends the one page.
  std::vector<std::string> lines = split_lines(text);
  // An assertion that ends the test, since the iterator and the index below reach back five lines
  // from the end.
  ASSERT_GE(lines.size(), 5u);
  // The last four lines only; the fifth from the end belongs to the page and is looked at
  // separately.
  std::vector<std::string> tail(lines.end() - 4, lines.end());
  // E is the prolog's short name for end and closes the QVdict begin of its first definition line.
  // "%%Pages: 1" supplies the count that the header put off with "(atend)".
  EXPECT_EQ(tail, (std::vector<std::string>{"%%Trailer", "E", "%%Pages: 1", "%%EOF"}));
  const std::string& last_page_line = lines[lines.size() - 5];
  // The expected text is 14 characters long: 2 for GS, 8 for showpage, 2 for GR and 2 blanks. Only
  // the end of the line is compared because drawing commands may stand before it. The gsave and
  // grestore around showpage bring back the graphics state that showpage resets.
  EXPECT_EQ(last_page_line.substr(last_page_line.size() - 14), "GS showpage GR");
  EXPECT_RENDERS(path);
}

// Each case writes a document of its own and is checked by its first line, by lines that must
// occur and by lines that must not. Presence says nothing about order, so the place of the set-up
// lines is left to SetUpLinesComeJustBeforeTheScale.
TEST(Prolog, VariantsFollowPaperOutputAndComments) {
  struct Case {
    // Appears in each failure message of the loop, as the cases share the same expectations and
    // could not be told apart otherwise.
    const char* what;
    qvplot::PsInitArgs args;
    // The empty default lets a case leave out the lists it has no use for, as the default-title
    // case does with absent.
    std::vector<std::string> present{};
    std::vector<std::string> absent{};
    std::string first = "%!PS-Adobe-3.0";
  };
  // The bounding box is 596 by 843 in portrait and landscape alike. Landscape comes from the line
  // "595.84 0. XL 90. RT", which moves the origin across the page and turns it by 90 degrees, so
  // the portrait case asks for that line to be absent.
  const std::vector<Case> cases = {
      {"portrait A4 has no orientation and no turn",
       {.paper = "A4", .fileout = "doc"},
       {"%%BoundingBox: 0 0 596 843", "<</PageSize[ 596 843 ]>>setpagedevice"},
       {"%%Orientation: Landscape", "595.84 0. XL 90. RT"}},
      {"an encapsulated document says so in its first line",
       {.eps = 1, .fileout = "doc"},
       {"%%Orientation: Landscape", "595.84 0. XL 90. RT"},
       {"%!PS-Adobe-3.0"},
       "%!PS-Adobe-3.0 EPSF-3.0"},
      {"a blank For text leaves out the comment, a blank title keeps it",
       {.fileout = "doc", .title = "", .for_ = "   "},
       {"%%Title:"},
       {"%%For: tester"}},
      {"title and For text as given, with the caller name not prefixed to a given title",
       {.fileout = "doc", .title = "Beam layout", .for_ = "Lab 3", .caller = "Lucetra"},
       {"%%Title: Beam layout", "%%For: Lab 3"}},
      {"a default title names the caller",
       {.fileout = "doc", .caller = "Lucetra"},
       {"%%Title: Lucetra:  plot"}},
      {"set-up lines stand between the page turn and the scale",
       {.fileout = "doc", .setup = std::vector<std::string>{"% first set-up line", "% second set-up line"}},
       {"% first set-up line", "% second set-up line"}},
  };
  for (const Case& k : cases) {
    ChildSetup c = child("prolog_variant");
    in_fresh_process(c, [&k] {
      // The expected title "Lucetra:  plot" joins the caller, a colon, two blanks and this program
      // name, so the name must be set in the child before ps_init.
      name_program("plot");
      qvplot::ps_init(k.args);
      qvplot::ps_exit();
    });
    // fileout is given without an extension; the output kind decides it, doc.eps for an
    // encapsulated document and doc.ps for the others.
    std::string path = c.dir + (k.args.eps ? "/doc.eps" : "/doc.ps");
    std::vector<std::string> lines = prolog_lines(read_file(path));
    // Ends the test here if nothing was read, because front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(lines.empty()) << k.what;
    EXPECT_EQ(lines.front(), k.first) << k.what;
    // Shows that the marker was found. Without it prolog_lines would have returned the whole
    // document, and the lists below would be checked against page content too.
    EXPECT_EQ(lines.back(), "%%EndProlog") << k.what;
    for (const std::string& want : k.present) EXPECT_TRUE(has_line(lines, want)) << k.what << ": " << want;
    for (const std::string& not_want : k.absent)
      EXPECT_FALSE(has_line(lines, not_want)) << k.what << ": " << not_want;
    EXPECT_RENDERS(path);
  }
}

// Checks the order by comparing the end of the prolog as one block, which has_line cannot do.
TEST(Prolog, SetUpLinesComeJustBeforeTheScale) {
  ChildSetup c = child("prolog_setup");
  in_fresh_process(c, [] {
    qvplot::ps_init({.fileout = "doc", .setup = std::vector<std::string>{"% one", "% two"}});
    qvplot::ps_exit();
  });
  std::vector<std::string> lines = prolog_lines(read_file(c.dir + "/doc.ps"));
  // One line more than the block of eight taken next, so that the block cannot start before the
  // first line.
  ASSERT_GE(lines.size(), 9u);
  std::vector<std::string> end(lines.end() - 8, lines.end());
  // Set-up lines run with the page already turned but still measured in points. The scale after
  // them is 72 / 254 = 0.283465, so from there on a unit is a tenth of a millimetre; D doubles the
  // number for both directions. "9 RE" re-encodes the ninth font of FT, Helvetica, and comes after
  // the set-up lines as well.
  EXPECT_EQ(end, (std::vector<std::string>{"595.84 0. XL 90. RT", "% one", "% two", "0.283465 D scale", "9 RE",
                                           "9 50. SF", "4. LW", "%%EndProlog"}));
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

// Colours set before the document starts must reach its prolog, with a table large enough to hold
// them.
TEST(Prolog, ColourTableGrownBeforeTheDocument) {
  ChildSetup c = child("prolog_colours");
  in_fresh_process(c, [] {
    // Index 31 lies beyond the default table of 16 entries, whose indices end at 15, and needs at
    // least 32. The child process keeps the grown table away from the tests that expect 16.
    qvplot::set_color(std::array<double, 3>{0.25, 0.5, 0.75}, 31);
    qvplot::ps_init({.fileout = "doc"});
    qvplot::ps_exit();
  });
  std::string text = read_file(c.dir + "/doc.ps");
  std::vector<std::string> lines = prolog_lines(text);
  // Searched in the text and not with has_line, because the definition stands in the middle of a
  // line, between those of MX and PT.
  EXPECT_NE(text.find(" /CT 32 array BD "), std::string::npos);
  // Components are written with three decimals, and the index is right-aligned in four places,
  // which leaves two blanks before 31.
  EXPECT_TRUE(has_line(lines, "CT  31 [ 0.250 0.500 0.750] put"));
  // An entry of the default table, the white at its last index, has to survive the growth
  // unchanged.
  EXPECT_TRUE(has_line(lines, "CT  15 [ 1.000 1.000 1.000] put"));
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

// The interpreter itself checks the encoding vector and the font array: codes
// 0 to 127 and 161 to 255 as in ISOLatin1Encoding, the typographic additions
// at 128 to 160. A mismatch calls an undefined name, which fails the rendering.
TEST(Prolog, EncodingVectorAndFontArrayCheckedByTheInterpreter) {
  // These lines go in as set-up text, which the prolog places after its definitions, so
  // QVLatin1Encoding, FT and RE are known by then. A loop may run over several strings, as the
  // interpreter reads them as one stream. The names in braces are looked up only when a comparison
  // fails. FT counts from 0 while RE counts from 1, so index 8 and font 9 are both Helvetica. The
  // last check calls RE itself because the prolog's own "9 RE" comes later.
  const std::vector<std::string> checks = {
      "QVLatin1Encoding length 256 ne {encoding_vector_length_wrong} if",
      "0 1 255 {/c exch def c 128 lt c 160 gt or {QVLatin1Encoding c get ISOLatin1Encoding c get ne",
      "{encoding_differs_from_latin1} if} if} for",
      "[/daggerdbl/guilsinglleft/quotedblleft/bullet/fraction/emdash/Lslash/OE/dagger/guilsinglright",
      "/quotedblright/quotesingle/quotedblbase/endash/lslash/oe/dotlessi/grave/acute/circumflex/tilde",
      "/macron/breve/dotaccent/dieresis/ellipsis/ring/cedilla/perthousand/hungarumlaut/ogonek/caron",
      "/florin] /want exch def 0 1 32 {/c exch def QVLatin1Encoding c 128 add get want c get ne",
      "{encoding_addition_wrong} if} for",
      "FT length 35 ne {font_array_length_wrong} if",
      "FT 8 get /Helvetica ne FT 33 get /Symbol ne or FT 34 get /ZapfDingbats ne or {font_array_wrong} if",
      "9 RE /Helvetica findfont /Encoding get 233 get /eacute ne {reencoding_failed} if",
  };
  ChildSetup c = child("prolog_encoding");
  in_fresh_process(c, [&checks] {
    qvplot::ps_init({.fileout = "doc", .setup = checks});
    qvplot::ps_exit();
  });
  std::string text = read_file(c.dir + "/doc.ps");
  // Requires each check as a complete line of the file. Without this the rendering would also
  // succeed if the set-up lines had been dropped.
  for (const std::string& line : checks) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
  EXPECT_RENDERS(c.dir + "/doc.ps");
}

}  // namespace
