// Start, settings, reset and end of a layout run: the floor above the drawing, as the end
// of a run finishes its drawings and writes their pages.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "lucetra/store/media.hpp"  // set_om, which lq_set applies

namespace lucetra {

// ---------------------------------------------------------------- start of a run
struct LqInitArgs {                    // members in the order of the routine's parameter list
  std::optional<std::string> pform{};  // paper format, e.g. "LETTER_L"
  std::optional<std::array<double, 2>> psize{};  // paper size in millimetres
  std::optional<int> rot90{};          // quarter turns of the page, handed on unchanged
  std::optional<int> plot{};           // plotting switch: nonzero on, 0 off; absent keeps it
  std::optional<std::string> pid{};    // page-identification text (at most 64 characters)
  std::optional<std::string> units{};  // unit words: "m", "cm", "mm", "deg", "rad", by blanks or commas
  std::optional<std::string> psout{};  // stem of the PostScript file name
  std::optional<std::string> prt{};    // message letters "nwe" (lower-cased); "x...": all
};
// Starts a layout run, or ends the current layout of the open run and starts the next.
void lq_init(const LqInitArgs& a = {});

// ---------------------------------------------------------------- settings
struct LqSetArgs {                     // the forty positions, in order; an absent one keeps
                                       // its setting, whose start value lq_init gives (in brackets)
  std::optional<int> k{};              // 1: first medium for rix, abs and tlc [1]
  std::optional<double> lambda{};      // 2: wavelength, layout units; must be above 0 [1.064e-6 m]
  std::optional<std::string> output1{};  // 3: print format of terminal lines ["rs s2 act rd ang w0t w2t z0t z2t pw lb"]
  std::optional<std::string> output2{};  // 4: print format of the evaluated-data file and array; blank: as 3 [blank]
  std::optional<std::vector<double>> rix{};  // 5: refractive indexes of media k, k+1, ... [1.0 and 1.5 for media 0, 1]
  std::optional<double> fslb{};        // 6: font size of surface labels, mm [3.0]
  std::optional<int> iprsd{};          // 7: print level of ray-segment data [1]
  std::optional<int> ipctl{};          // 8: print level during cavity test cycles, at most iprsd [0]
  std::optional<int> iwctl{};          // 9: 1: data lines also during cavity test cycles [0]
  std::optional<int> mct{};            // 10: treatment level (0 to 3) a new cavity gets [3]
  std::optional<int> nsdc{};           // 11: significant digits of printed E formats [4]
  std::optional<double> dpl{};         // 12: power loss of a surface that gives none [0]
  std::optional<double> dpr{};         // 13: power reflectance of a surface that gives none [1]
  std::optional<double> dpt{};         // 14: power transmittance of a surface that gives none [1]
  std::optional<int> lcrs{};           // 15: colour of reflecting or transmitting surfaces (plotting on) [7]
  std::optional<int> lcds{};           // 16: colour of surfaces with action d (plotting on) [1]
  std::optional<int> lcns{};           // 17: colour of surfaces with action n (plotting on) [1]
  std::optional<int> lchs{};           // 18: colour of other surfaces (plotting on) [-1]
  std::optional<double> lwcs{};        // 19: line width of surfaces, mm (plotting on) [0.2]
  std::optional<int> icc{};            // 20: colour index of component interiors (plotting on) [none yet]
  std::optional<int> icwis{};          // 21: fill colour of sagittal waist markers; 0: none (plotting on) [6]
  std::optional<int> icwit{};          // 22: fill colour of tangential waist markers; 0: none (plotting on) [3]
  std::optional<double> rwi{};         // 23: waist-marker size per waist radius (plotting on) [4.0]
  std::optional<double> wismin{};      // 24: smallest waist marker, mm of paper (plotting on) [2.0]
  std::optional<int> ipart{};          // 25: phase convention of coefficients given without phase [0]
  std::optional<double> toni{};        // 26: tolerance of the total-internal-reflection test [2.22e-15]
  std::optional<double> dztol{};       // 27: distance tolerance of the surface search, layout units [1e-6 m]
  std::optional<double> dtun{};        // 28: tuning a new cavity gets, cycles [0]
  std::optional<int> ipind{};          // 29: print level of interference results, at most iprsd [1]
  std::optional<std::vector<double>> abs{};  // 30: absorption coefficients of media k, k+1, ... [0]
  std::optional<std::vector<double>> tlc{};  // 31: thermal-lens coefficients of media k, k+1, ... [0]
  std::optional<int> tlt{};            // 32: nonzero: a thermal-lens pre-pass before each trace [0]
  std::optional<int> mnrp{};           // 33: maximum executions of a repetition range [16]
  std::optional<int> pcad{};           // 34: nonzero: print cavity data [1]
  std::optional<int> pcld{};           // 35: nonzero: print lens data [1]
  std::optional<int> pstat{};          // 36: nonzero: print the statistics at the end of the run [1]
  std::optional<std::string> prt{};    // 37: message letters "nwe" (notes, warnings, errors) to print [all]
  std::optional<int> nice{};           // 38: repetition limit of the test cycles a new cavity gets [0]
  std::optional<int> pcld2{};          // 39: the setting of 35 again, under a second position; given
                                       //     with 35 it is applied after it, so it wins
  std::optional<int> mct2{};           // 40: the setting of 10 again, under a second position; given
                                       //     with 10 it is applied after it, so it wins
};
// Changes the settings of the open run; without one: fatal "Call of LQ_INIT missing!  Aborted.".
void lq_set(const LqSetArgs& a = {});

// ---------------------------------------------------------------- reset and end
// Level 1 (default) rewinds the action strings; level 2 also empties the layout.
// Without an open run: fatal "Call of LQ_INIT missing!  Aborted.".
void lq_reset(std::optional<int> level = std::nullopt);
// Level 0 (default) ends the run and the document; 1 ends the current layout; 2 writes a
// pending stepwise drawing and reopens a user object; -1 ends the run without statistics.
void lq_exit(std::optional<int> level = std::nullopt);

}  // namespace lucetra
