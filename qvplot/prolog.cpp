// Header comments, set-up section and prolog of every document: the short
// operator names and procedures that the drawing routines write, the colour,
// dash-pattern and font arrays, the Latin-1 encoding vector and re-encoding.
#include <cctype>
#include <climits>
#include <cmath>

#include "qvplot/colours.hpp"
#include "qvplot/detail/prolog.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/document.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {
namespace detail {
namespace {

// Glyph names for the codes 0 to 255: ISO Latin-1, with the typographic
// characters of the mark-up at the codes 128 to 143, 153, 156 and 160.
constexpr std::array<const char*, 256> glyph_names = {
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",  // 0
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",  // 8
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",  // 16
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",  // 24
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",  // 32
    "parenleft", "parenright", "asterisk", "plus", "comma", "minus", "period", "slash",  // 40
    "zero", "one", "two", "three", "four", "five", "six", "seven",  // 48
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",  // 56
    "at", "A", "B", "C", "D", "E", "F", "G",  // 64
    "H", "I", "J", "K", "L", "M", "N", "O",  // 72
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 80
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",  // 88
    "quoteleft", "a", "b", "c", "d", "e", "f", "g",  // 96
    "h", "i", "j", "k", "l", "m", "n", "o",  // 104
    "p", "q", "r", "s", "t", "u", "v", "w",  // 112
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", ".notdef",  // 120
    "daggerdbl", "guilsinglleft", "quotedblleft", "bullet", "fraction", "emdash", "Lslash", "OE",  // 128
    "dagger", "guilsinglright", "quotedblright", "quotesingle", "quotedblbase", "endash", "lslash", "oe",  // 136
    "dotlessi", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent",  // 144
    "dieresis", "ellipsis", "ring", "cedilla", "perthousand", "hungarumlaut", "ogonek", "caron",  // 152
    "florin", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",  // 160
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron",  // 168
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",  // 176
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",  // 184
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",  // 192
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",  // 200
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply",  // 208
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",  // 216
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",  // 224
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",  // 232
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide",  // 240
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",  // 248
};

std::string num(int n) { return std::string(qvutil::trim_right(i2c(n))); }
// An empty fmt picks the one-argument r2c; the trim drops the blanks it may leave on the right.
std::string num(double x, std::string_view fmt = {}) {
  return std::string(qvutil::trim_right(fmt.empty() ? r2c(x) : r2c(x, fmt)));
}

void header_comments(const std::array<double, 4>& b) {
  auto& s = state();
  ps_out({s.ext == ".eps" ? "%!PS-Adobe-3.0 EPSF-3.0" : "%!PS-Adobe-3.0"}, 1, 1);
  // The lower corner is rounded down and the upper corner up, so the whole-number box still
  // encloses the drawing: 10.4 to 99.2 becomes 10 to 100.
  ps_out({"%%BoundingBox:", num(floor_snapped(b[0])), num(floor_snapped(b[1])), num(ceil_snapped(b[2])),
          num(ceil_snapped(b[3]))});
  if (s.nrot % 2 == 1) ps_out({"%%Orientation: Landscape"});
  // A line break in the title would end the comment and leave the rest to run as PostScript, hence
  // printable() here and for the other texts.
  ps_out({"%%Title: " + printable(qvutil::trim_right(s.i_title))});
  std::string who = printable(qvutil::trim_right(s.i_for));
  if (!who.empty()) ps_out({"%%For: " + who});
  ps_out({"%%CreationDate: " + printable(s.datizo)});
  ps_out({"%%Creator: QVPLOT (version " + std::string(version) + ")"});
  // The page count is not known yet, so it is deferred to the trailer.
  ps_out({"%%Pages: (atend)"});
  ps_out({"%%EndComments"});
}

// The device page is always the unturned sheet.
void setup_section() {
  auto& s = state();
  double w = s.p_size[1] / s.bp, h = s.p_size[2] / s.bp;
  // An odd number of quarter turns exchanges the sides: a turned page of 842 by 595 points asks
  // for a sheet of 595 by 842.
  if (s.nrot % 2 == 1) std::swap(w, h);
  ps_out({"%%BeginSetup"});
  ps_out({"<</PageSize[", num(ceil_snapped(w)), num(ceil_snapped(h)), "]>>setpagedevice"});
  ps_out({"%%EndSetup"});
}

// Definitions packed into lines of at most 80 characters.
void packed_definitions() {
  auto& s = state();
  ps_out({"/QVdict 100 dict def QVdict begin"}, std::nullopt, 0);
  // BD and LD come first because the later definitions use them. Inside QVdict setpagedevice
  // merely drops its operand; the real operator is called in the set-up section, which must
  // therefore precede this block.
  ps_out({"/BD{bind def}bind def/LD{load def}BD/setpagedevice{pop}BD"});
  ps_out({"/A/add LD/C/clip LD/D/dup LD/E/end LD/I/index LD/N/neg LD"});
  ps_out({"/R/roll LD/X/exch LD/XD{X def}BD/GS/gsave LD/GR/grestore LD"});
  ps_out({"/M/moveto LD/RM/rmoveto LD/L/lineto LD/RL/rlineto LD"});
  ps_out({"/NP{GS newpath}BD/CL/closepath LD"});
  ps_out({"/CP/currentpoint LD/CX{CP pop}BD/CY{CP X pop}BD"});
  // UT, H and QR use plain def on purpose: bind would freeze XL and M as translate and moveto, and
  // the replacements made by M2L and CF would not reach them.
  ps_out({"/XL/translate LD/RT/rotate LD", "/UT{X N X N XL}def"});
  ps_out({"/XF/transform LD/IX/itransform LD"});
  ps_out({"/LW/setlinewidth LD"});
  ps_out({"/LC/setlinecap LD/LJ/setlinejoin LD"});
  ps_out({"/ML/setmiterlimit LD/ST/stroke LD/AT/arct LD"});
  ps_out({"/RC/rectclip LD/RF/rectfill LD/RS/rectstroke LD"});
  ps_out({"/S/show LD/P{stringwidth RM}BD"});
  // FI ends with a grestore, so each use needs a GS before it; that also brings back the path that
  // fill consumes, which OF then strokes.
  ps_out({"/H{0. 0. M}def/FI{fill GR}BD"});
  ps_out({"/MS{GS stroke GR}BD"});
  ps_out({"/OL{true charpath}BD"});
  ps_out({"/OS{OL MS}BD"});
  ps_out({"/OF{X OL GS SC FI MS}BD"});
  ps_out({"/OC{OL C}BD"});
  ps_out({"/SW{stringwidth pop}BD/AP{aload pop}BD"});
  ps_out({"/HS{( )SW X mul 0. RM}BD"});
  // Operands a b c d draw an arrow head from (-d, 0): 5 2 1 0 AH runs (0, 0), (-5, 2), (-4, 0),
  // (-5, -2) and closes.
  ps_out({"/AH{N 0. M N X N D 2 I N X 5 -1 R N 1 I N 3 PL CL}BD"});
  ps_out({"/AB{2 I M 0. X N 3 -1 R N 1 I N 1 I 5 I N 0. 4 PL CL}BD"});
  // Takes outline procedures and their count. Adding them to the clip path under the even-odd rule
  // leaves everything but the shapes open to drawing.
  ps_out({"/AC{clippath{exec}repeat eoclip newpath}BD"});
  ps_out({"/AX{0. 0. 0. SL /halw currentlinewidth .5 mul def}BD"});
  // Takes angle and size after the measuring pass, with the text width as current x. A label 10
  // wide at 90 degrees moves 5 off the axis, turns, then steps back half its width to be centred.
  // my keeps the largest extent and must hold a number beforehand; a negative size selects the
  // other side.
  ps_out({"/TL{CX H -.5 mul/sw XD 0.4 mul/fs XD round cvi D 360.",
          "div round 360 mul sub/rt XD 0. sw rt sin abs mul D 2.",
          "mul fs 0. gt{N D my gt{/my XD}{pop}ifelse N}{D my",
          "lt{/my XD}{pop}ifelse}ifelse RM rt RT sw fs abs N RM}BD"});
  // The tick begins at the far edge of the axis line, using the halw that AX stored: with halw 0.1
  // and length 2 it runs from -0.1 to 2.
  ps_out({"/TM{D halw X 0. gt{N}if D 3 1 R sub 3 1 R M 0. X RL ST}BD"});
  ps_out({"/QA{H X D 0. L X 0. X RL N 0. RL CL}BD"});
  // Starting in the middle of the bottom edge gives all four corners a straight run-in, so the
  // first one is rounded like the rest.
  ps_out({"/QR{/rd XD/ht XD/wd XD wd 2. div 0. M wd 0. wd ht rd AT",
          "wd ht 0. ht rd AT 0. ht 0. 0. rd AT 0. 0. wd 0. rd AT CL}def"});
  ps_out({"/SR{GS AP D .05 mul LW D 3 1 R", "1.08 mul A 3 1 R .08 mul sub D CX sub N",
          "3 1 R X M 0. RL ST GR}BD"});
  ps_out({"/SH{1. 0. 3 -1 R 1. 0. 0. 6 array astore concat}BD"});
  ps_out({"/SP{2 array astore BD}BD"});
  // GP passes the point through device space, so it keeps its place on the page when GR drops the
  // inner placement. It needs the GS opened before that placement.
  ps_out({"/GP{XF GR IX SP}BD/GM{CP GR M}BD"});
  ps_out({"/x^ 0. def/x_ 0. def"});
  ps_out({"/MX{x^ x_ gt{x^}{x_}ifelse CY M}BD"});
  ps_out({"/CT", num(s.ct_size), "array BD"});
  ps_out({"/PT", num(s.pt_size), "array BD"});
  ps_out({"/SC{CT X get AP setrgbcolor}BD"});
  ps_out({"/LP{PT X get AP setdash}BD"});
  // Called as size, then name: enlarges an array that is too short and copies the old entries; a
  // long enough one is left alone.
  ps_out({"/RA{D load length 2 index ge{pop pop}{D load 3 -1 R array D 3 1 R copy pop store}ifelse}BD"});
  ps_out({"/SL{M RL ST}BD/PL{{RL}repeat}BD"});
  // CS stores the string, its operator and the centring offset in pc; PC then draws that mark at
  // each relative step, so CS must run first.
  ps_out({"/CS{/fs XD 1 I GS H OL flattenpath pathbbox", "3 -1 R sub -2. div X 3 -1 R sub -2. div",
          "fs 28. div sub X 4 array astore/pc XD GR}BD"});
  ps_out({"/PC{{RM pc AP GS RM exec GR}repeat}BD"});
  // Four entries suffice: px, py, M and XL.
  ps_out({"/CFdict 4 dict def/M2L{/M/L LD}BD"});
  // CF leaves CFdict open, so its caller must end it. The first M is a moveto and turns itself
  // into lineto, which joins the figures. XL becomes absolute: 10 5 XL followed by 12 9 XL shifts
  // by 2 and 4.
  ps_out({"/CF{CFdict begin/px 0. def/py 0. def"});
  ps_out({"/M{moveto/M/lineto LD}BD"});
  ps_out({"/XL{2 copy py sub X px sub X translate/py XD/px XD}BD}BD"});
  ps_out({"/udo 0 def/XO/execuserobject LD"});
  // Takes an object and a name; the name receives the next free index, by which XO later runs the
  // object.
  ps_out({"/DO{udo D 1 A/udo XD X 1 I def X defineuserobject}BD"});
  ps_out({}, std::nullopt, 1);           // ends the packed block
}

void font_array() {
  // TA widens yt and yb only when exceeded, so the caller must first set them to extreme values,
  // as ps_text does with -1E30 and 1E30.
  ps_out({"/TA{true charpath pathbbox D yt gt{/yt XD}{pop}ifelse", "/xr XD D yb lt{/yb XD}{pop}ifelse/xl XD}BD"});
  // Leaves width and height on the stack for QA or QR, with tx added on every side. Its GS stays
  // open for the caller to close.
  ps_out({"/TB{H GS xl tx sub yb tx sub XL", "tx tx A D xr A xl sub X yt A yb sub}BD"});
  // The order is the font numbering, counted from 1: RE and SF subtract 1 before looking up, so
  // inserting a name would shift later fonts.
  ps_out({"/FT [/Courier/Courier-Bold/Courier-Oblique/Courier-BoldOblique"});
  ps_out({"/Times-Roman/Times-Bold/Times-Italic/Times-BoldItalic"});
  ps_out({"/Helvetica/Helvetica-Bold/Helvetica-Oblique"});
  ps_out({"/Helvetica-BoldOblique/Helvetica-Narrow/Helvetica-Narrow-Bold"});
  ps_out({"/Helvetica-Narrow-Oblique/Helvetica-Narrow-BoldOblique"});
  ps_out({"/AvantGarde-Book/AvantGarde-Demi/AvantGarde-BookOblique"});
  ps_out({"/AvantGarde-DemiOblique/Bookman-Light/Bookman-Demi"});
  ps_out({"/Bookman-LightItalic/Bookman-DemiItalic"});
  ps_out({"/NewCenturySchlbk-Roman/NewCenturySchlbk-Bold"});
  ps_out({"/NewCenturySchlbk-Italic/NewCenturySchlbk-BoldItalic"});
  ps_out({"/Palatino-Roman/Palatino-Bold/Palatino-Italic/Palatino-BoldItalic"});
  ps_out({"/ZapfChancery-MediumItalic/Symbol/ZapfDingbats] def"});
}

// The encoding vector: whole names, at most 64 characters a line; the codes
// from 128 on begin a line of their own.
void encoding_vector() {
  ps_out({"/QVLatin1Encoding ["});
  std::string line;
  auto flush = [&line] {
    ps_out({line});
    line.clear();
  };
  for (int code = 0; code < 256; ++code) {
    std::string name = std::string("/") + glyph_names[static_cast<std::size_t>(code)];
    // Tested before appending, so no name is split: eight "/.notdef" fill exactly 64 characters
    // and the ninth starts a new line.
    if (code == 128 || line.size() + name.size() > 64) flush();
    line += name;
  }
  line += "] def";
  flush();
  // Copies the font without its FID, since definefont supplies a new one, and registers the copy
  // under the same name.
  ps_out({"/ReEncode{D D findfont D length dict begin"});
  ps_out({" {1 I/FID ne{def}{pop pop}ifelse}forall"});
  ps_out({" /Encoding QVLatin1Encoding def currentdict end definefont def}BD"});
  ps_out({"/RE{FT X 1 sub get ReEncode}BD"});
  ps_out({"/SF{FT 3 -1 R 1 sub get X 1.2 mul selectfont}BD"});
  ps_out({"/FR{currentfont X scalefont setfont}BD"});
}

}  // namespace

int floor_snapped(double x) {
  double r = std::round(x);
  // A value within 1e-9 of a whole number counts as that number, so 41.9999999999 gives 42 and
  // rounding noise does not move the box by a point.
  double v = std::fabs(x - r) <= 1e-9 ? r : std::floor(x);
  // The limits are applied before the cast, because converting an out-of-range double to int is
  // undefined.
  if (!(v > INT_MIN)) return INT_MIN;  // also NaN
  if (v > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

int ceil_snapped(double x) {
  double r = std::round(x);
  double v = std::fabs(x - r) <= 1e-9 ? r : std::ceil(x);
  // NaN ends at the upper limit here and at the lower one in floor_snapped.
  if (!(v < INT_MAX)) return INT_MAX;  // also NaN
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Unsigned, so that Latin-1 letters from 128 on are kept where char is signed.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) out += c;
  }
  return out;
}

void write_header_and_prolog(const std::array<double, 4>& bbox_pt, const std::vector<std::string>* setup) {
  auto& s = state();
  s.l_out = 0;                         // nothing may stand before the first header line
  header_comments(bbox_pt);
  setup_section();
  ps_out({"%%BeginProlog"});
  packed_definitions();
  font_array();
  encoding_vector();
  // The colour and pattern tables follow packed_definitions, which creates the CT and PT arrays
  // they belong to.
  s.ncsp = write_prolog_colours();
  define_default_patterns();
  if (s.nrot != 0) {
    int q = s.nrot;
    // The shift brings the turned page back onto the sheet: one quarter turn takes elements 2 and
    // 3, two take 1 and 2, three take 0 and 1. So nrot must stay within 0 to 3.
    ps_out({num(s.p_size[static_cast<std::size_t>(3 - q)] / s.bp), num(s.p_size[static_cast<std::size_t>(4 - q)] / s.bp),
            "XL", num(90.0 * q), "RT"});
  }
  // Caller's lines run after the turn but before the scaling, so they still work in points; a null
  // setup adds none.
  if (setup)
    for (const std::string& line : *setup) ps_out({line});
  double pssf = s.i_unit * 72.0 / 25.4;  // points per paper unit
  ps_out({num(pssf, "F*6"), "D scale"});
  PsSetArgs style;
  style.font = s.cfi;
  style.size = s.cfs;
  style.lw = s.clw;
  // Comes after the scaling so that the font size and line width are taken in paper units.
  ps_set(style);
  ps_out({"%%EndProlog"});
}

}  // namespace detail
}  // namespace qvplot
