// Plot package: documents and pages, the PostScript output writer, the message
// front end, number texts and the end of a document.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvplot {

inline constexpr std::string_view version = "0.88g";

// ---------------------------------------------------------------- document and page set-up
// Members in the order of the routine's parameter list; a text is used without
// its trailing blanks unless said.
struct PsInitArgs {
  std::optional<int> bkgd{};                  // background colour index (kept)
  std::optional<double> punit{};              // millimetres per user length unit
  std::optional<std::string> paper{};         // "A0".."A6", "LET", "LEG", optionally "_L" (landscape)
  std::optional<std::array<double, 2>> psize{}; // paper width and height in millimetres, each 1e-6 to 1e6;
                                              // {0, 0}: none given; another refused with an error
  std::optional<int> rot90{};                 // quarter turns, with psize only
  std::optional<std::array<double, 4>> bbox{}; // bounding box x1, y1, x2, y2 in user units (kept)
  std::optional<int> clip{};                  // nonzero: clip this page to the bounding box
  std::optional<int> eps{};                   // nonzero: encapsulated file ".eps"
  std::optional<std::string> deffile{};       // further defaults file; "*" reads standard input
  std::optional<std::string> fileout{};       // output name without extension; "*" standard output;
                                              // blank: next running number
  std::optional<std::string> title{};         // "%%Title: " text
  std::optional<std::string> for_{};          // "%%For: " text (kept)
  std::optional<std::vector<std::string>> setup{}; // PostScript lines at the end of a new prolog
  std::optional<std::string> page_id{};       // page-identification text in the mark-up (kept)
  std::optional<std::string> prt{};           // message letters; absent or "X...": "nwe"
  std::optional<std::string> caller{};        // name of the calling package (registered)
};

// Opens a document when none is open, then starts a new page.
void ps_init(const PsInitArgs& a = {});

// ---------------------------------------------------------------- output writer
// Joins the pieces with single blanks into lines of at most 80 characters (a
// lone longer piece stands on its own line, cut at 160). `eor` ends the line
// after this call (default: the saved default); `seteor` replaces the saved default.
void ps_out(std::initializer_list<std::string_view> pieces = {}, std::optional<int> eor = std::nullopt,
            std::optional<int> seteor = std::nullopt);
// The same for a list of pieces built at run time (at most 16 are taken).
void ps_out(std::span<const std::string> pieces, std::optional<int> eor = std::nullopt,
            std::optional<int> seteor = std::nullopt);

// ---------------------------------------------------------------- messages and number texts
// Kinds 0 note, 1 warning, 2 error, 3 fatal. A fatal message ends the document (exitsr),
// flushes every unit and ends the process with status 3. While the package's messages are
// suppressed (the second pass of aligned text) every message, a fatal one too, returns at once
// without a word; so a caller returns after a fatal message and draws nothing more.
void ps_msg(int kind, std::string_view text, std::optional<int> unit = std::nullopt,
            std::optional<std::string_view> advance = std::nullopt);
void exitsr();                                // the package's exit routine: ends the document

// Number texts with the package's default formats ("F*2" or what the defaults
// file set, "I"); 64 characters, blank-padded.
std::string r2c(double x, std::optional<std::string_view> fmt = std::nullopt);
std::string i2c(int n, std::optional<std::string_view> fmt = std::nullopt);
int int_len(std::string_view s);              // declared length of a text

// ---------------------------------------------------------------- end of the document
// np: page count for the trailer (default: current page); dealloc > 0 (default 1)
// frees the package's tables; caller: name of a registered calling package. Figures the
// document leaves open are ended as their end letters would end them, and arrow-head clip
// procedures still pending are dropped, so that the document leaves the interpreter as it
// found it; then a procedure that the document leaves open (a user object that a fatal
// message interrupted) is closed and executed, so that the document renders. After a fatal
// message (exitsr) an open figure or save is closed too.
void ps_exit(std::optional<int> np = std::nullopt, std::optional<int> dealloc = std::nullopt,
             std::optional<std::string_view> caller = std::nullopt);

// ---------------------------------------------------------------- package variables
extern int& page;                             // current page; 0: no document open
extern std::string& prt_;                     // message letters shown (3 characters)
extern double& mm;                            // one millimetre in user length units
extern double& cm;                            // one centimetre
extern double& in;                            // one inch
extern double& bp;                            // one PostScript point

}  // namespace qvplot
