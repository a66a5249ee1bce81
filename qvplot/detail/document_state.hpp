// Package state part: documents and pages, the output writer, messages, the
// plot settings that a document start sets and most drawing routines read.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "qvplot/detail/settings.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot::detail {

// One font of the font table: its 4-character abbreviation and the flag
// "re-encoded" (1: needs no re-encoding, or already re-encoded in this document).
struct font_entry {
  std::string abbr;                    // 4 characters, blank-padded
  int reenc = 0;
};

inline constexpr int l_str = 64;       // length of the number texts of qvplot::r2c / i2c

// One construct that the PostScript written so far has opened and not closed.
struct OpenItem {
  enum class Kind : unsigned char { procedure, gsave, save };
  Kind kind = Kind::procedure;
  int splits = 0;                      // outermost procedure: times it was split into a new piece
  std::string restore;                 // save: the text that restores it ("QPstate restore"); empty: none
};

// What the PostScript written through ps_out leaves open, as an interpreter would read it: the
// procedures, saved graphics states and saves in the order of their opening, and an unfinished
// string or comment. Texts inside strings and comments open nothing.
struct OpenStructure {
  std::vector<OpenItem> items;
  int procedures = 0;                  // procedures among items
  long elements = 0;                   // elements of the outermost procedure since its opening or last split
  int string_depth = 0;                // parentheses open in a string; 0: outside strings
  bool escape = false;                 // the string's last character was a backslash that escapes
  bool hex = false;                    // inside a hexadecimal string
  bool angle = false;                  // a "<" was read: "<<" or a hexadecimal string follows
  bool comment = false;                // inside a comment, until the line ends
  bool in_token = false;               // a name or number is being read
  bool literal = false;                // ... and it began with "/"
  int token_len = 0;                   // its length (up to token.size() + 1: longer)
  std::array<char, 15> token{};        // its first characters
  std::string last_literal;            // the literal name just read; empty after any other token
};

// The plot settings are the base: their defaults live in PlotSettings alone.
struct DocumentState : PlotSettings {
  // ------------------------------------------------------------ output writer
  std::array<char, 161> line{};        // line being assembled (content 0..l_out-1) and its line end
  int l_out = 0;                       // length of the pending line without trailing blanks
  int s_eor = 1;                       // saved end-of-line default: nonzero ends each call's line
  int out_ps = -1;                     // unit of the PostScript output
  OpenStructure open;                  // what the document written so far leaves open
  int file_unit = -1;                  // unit of file documents, taken from gun once

  // ------------------------------------------------------------ messages, register, document
  int nomsg = 0;                       // nonzero drops every message of the package
  std::string prt_ = "nwe";            // letters of the message kinds shown (3 characters)
  std::string r_fmt = "F*2";           // default real format of qvplot::r2c
  qvutil::CharArray callstack{32};     // register of calling packages; slots 1..ncr
  int ncr = 0;                         // slots of callstack in use; 0: nobody registered
  int page = 0;                        // current page; 0: no document open

  // ------------------------------------------------------------ document values beside the plot settings
  int init = 0;                        // 1 once any ps_init has run; never set back
  std::string datizo;                  // date of the document start (28 characters, as dtz gives it)
  qvutil::CharArray forms{32};         // names of inserted files (allocated at every document start)
  int nf = 0;                          // forms defined in this process; never reset
  std::string user;                    // user name (32 characters)
  std::string i_for;                   // text of the "%%For: " comment (72 characters)
  qvutil::BoundedVector<font_entry> fnt;  // font table 1..nopf; allocated at every document start
  int in_ps = -1;                      // unit for reading inserted files
  std::array<double, 3> bg_color{1, 1, 1};                   // page background colour
  std::string psfn;                    // output file name without extension (32 characters)
  int ncsp = 16;                       // first colour index that later pages repeat

  // ------------------------------------------------------------ page set-up values kept across calls
  // pform and fn are blanked at every ps_init call; the defaults-file reader fills them.
  std::string pform;                   // paper format requested (16 characters)
  std::string fn;                      // font abbreviation requested (4 characters)
  int nrot = 1;                        // quarter turns of the page, 0..3
  std::array<double, 5> p_size{0, 297.3, 210.2, 0, 0};  // (1) width, (2) height in user units
  double usf = 1.0;                    // factor of the last change of p_unit
  std::array<double, 4> bb{0, 0, 0, 0};  // bounding box x1, y1, x2, y2; all zero: whole sheet
  int p_bkgd = -1;                     // background colour index; negative: none
  std::string psfile;                  // output file name as requested (32 characters)
  int file = 0;                        // running number for names that end in "_"
  std::string progname;                // program name (32 characters)
  std::string i_title;                 // text of the "%%Title: " comment (72 characters)
  std::string i_pid;                   // page-identification text (72 characters)
  std::string envar;                   // home directory (32 characters)
  int in_def = -1;                     // unit for defaults files and the EPS conversion
};

}  // namespace qvplot::detail
