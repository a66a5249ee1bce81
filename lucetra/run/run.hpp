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
struct LqSetArgs {                     // the forty positions, in order
  std::optional<int> k{};              // 1: first medium for rix, abs and tlc (default 1)
  std::optional<double> lambda{};      // 2: wavelength, layout units
  std::optional<std::string> output1{};  // 3: print format of terminal lines
  std::optional<std::string> output2{};  // 4: print format of the evaluated-data file and array
  std::optional<std::vector<double>> rix{};  // 5: refractive indexes of media k, k+1, ...
  std::optional<double> fslb{};        // 6: font size of surface labels
  std::optional<int> iprsd{};          // 7: print level of ray-segment data
  std::optional<int> ipctl{};          // 8: print level during cavity test cycles
  std::optional<int> iwctl{};          // 9: data lines also during test cycles
  std::optional<int> mct{};            // 10: default treatment level of a new cavity
  std::optional<int> nsdc{};           // 11: significant digits of printed E formats
  std::optional<double> dpl{};         // 12: default power loss of a surface
  std::optional<double> dpr{};         // 13: default power reflectance
  std::optional<double> dpt{};         // 14: default power transmittance
  std::optional<int> lcrs{};           // 15: colour of reflecting or transmitting surfaces (plotting on)
  std::optional<int> lcds{};           // 16: colour of surfaces with action d (plotting on)
  std::optional<int> lcns{};           // 17: colour of surfaces with action n (plotting on)
  std::optional<int> lchs{};           // 18: colour of other surfaces (plotting on)
  std::optional<double> lwcs{};        // 19: line width of surfaces (plotting on)
  std::optional<int> icc{};            // 20: colour index of component interiors (plotting on)
  std::optional<int> icwis{};          // 21: fill colour of sagittal waist markers (plotting on)
  std::optional<int> icwit{};          // 22: fill colour of tangential waist markers (plotting on)
  std::optional<double> rwi{};         // 23: waist-marker size per waist radius (plotting on)
  std::optional<double> wismin{};      // 24: smallest waist marker, mm (plotting on)
  std::optional<int> ipart{};          // 25: phase convention of coefficients without phase
  std::optional<double> toni{};        // 26: tolerance of the total-internal-reflection test
  std::optional<double> dztol{};       // 27: distance tolerance of the surface search
  std::optional<double> dtun{};        // 28: default tuning of a new cavity, cycles
  std::optional<int> ipind{};          // 29: print interference results
  std::optional<std::vector<double>> abs{};  // 30: absorption coefficients of media k, k+1, ...
  std::optional<std::vector<double>> tlc{};  // 31: thermal-lens coefficients of media k, k+1, ...
  std::optional<int> tlt{};            // 32: thermal-lens pre-pass switch
  std::optional<int> mnrp{};           // 33: maximum executions of a repetition range
  std::optional<int> pcad{};           // 34: switch: print cavity data
  std::optional<int> pcld{};           // 35: switch: print lens data
  std::optional<int> pstat{};          // 36: switch: print the statistics
  std::optional<std::string> prt{};    // 37: message letters
  std::optional<int> nice{};           // 38: default repetition limit of test cycles
  std::optional<int> pcld2{};          // 39: switch: print lens data (applied after 35)
  std::optional<int> mct2{};           // 40: default treatment level (applied after 10)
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
