// The steps of one Vorquel export that its entry hands on to: the program file being
// written, the state of the walk along the segments, the surface lines and the labels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lucetra/export/detail/generated_file.hpp"

namespace lucetra::detail {

using VqFile = GeneratedFile;  // the Vorquel program

// A field of the program: psi(index) or, for an auxiliary field, psi_x(index); `why`
// says why no valid field stands behind it (empty when there is one).
struct VqField {
  bool aux = false;
  int index = 0;
  std::string why;
  bool ok() const { return why.empty(); }
  std::string text() const;
};

// One open cavity loop: the cavity and its two slots, impinging and entering field.
struct VqOpenCavity {
  int cav = 0;
  int ix1 = 0;
  int ix2 = 0;
};

// What one export writes with: the range and the arguments, the sizes counted before the
// walk, and the walk's tables (1-based: element 0 unused).
struct VqExport {
  VqFile* out = nullptr;
  int ib = 1, rs1 = 1, rs2 = 0;
  double tilt_limit = 0.01;            // radians
  int phase = 1;
  bool warn = true;                    // the walk's warnings are given (not in the dry run)
  std::string prefix = "  ";           // of plot lines
  int indent = 4;
  int nfield = 1, naux = 0, npin = 0, lsr = 0;
  int nf = 1;                          // highest regular field handed out
  int isb = 0;                         // split beam whose branch the beam path continues at next
  std::vector<int> lrf;                // segment at which each regular field stands
  std::vector<int> lxf;                // segment whose field each slot holds; 0: free
  std::vector<VqOpenCavity> lnc;       // open cavities, [0] none; capacity fixed by the pre-scan
  int inc = 0;                         // open cavities
  int open_at_end = 0;                 // cavities the beam path left open
  std::vector<int> cavities;           // the cavities the program declares, in its own numbering from 1
  std::vector<int> entered;            // the cavities whose loops the beam path opened, in that order

  std::string ind() const;
  // A plot line: the prefix in place of the first two blanks of the indentation.
  std::string plot_line(std::string_view text) const;
  VqField psi(int j) const;
  VqField psi_x(int p) const;
  // The program's number of cavity c, which names its round-trip counter and loop variable
  // and its column of the power build-up; 0 when the program does not declare it.
  int cavity_number(int c) const;
};

// The length of segment k from the end of its parent, with the "v" distance of its end
// surface; 0 when it has no parent.
double vq_length(int k);
// The power with which segment k starts: the stored one is its end value, after the
// absorption along the segment, which is taken back here.
double vq_start_power(int k);

// The beam path of segments rs1 to rs2; loops still open after the last one are closed.
void write_beam_path(VqExport& x);

// The three surface lines of `field` at the end of segment k on surface s, for letter a.
void rt_surf(VqExport& x, const VqField& field, int k, int s, char a);

// The label of surface s (32 characters) and as comments show it.
std::string sflab(int s);
std::string label(int s);

}  // namespace lucetra::detail
