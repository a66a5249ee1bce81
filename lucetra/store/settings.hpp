// Settings of a layout run. Each member initialiser is the value the setting has when
// the library is loaded; settings that lq_init sets again on its first call or on every
// call take these values back from a default-made Settings, so each default is written
// once, here.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "lucetra/detail/limits.hpp"
#include "lucetra/store/records.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {

struct Settings {
  // ------------------------------------------------ run and output (kept across calls)
  int page = 0;                        // lq_init calls in the open run; 0: no run open
  int plot_ = 1;                       // 1: produce the PostScript plot
  std::string psout_ = blanks(32);     // stem of the PostScript file name
  std::string prt_ = "nwe";            // message kinds shown by lq_msg (3 characters)
  int lq_out = -1;                     // unit of the evaluated-data file; -1: none taken yet
  std::string i2c_fmt = "I       ";    // saved default format of lucetra::i2c (8 characters)

  // ------------------------------------------------ units (kept for the process)
  double unit_ = 1.0;                  // metres per layout unit
  std::string ul = "m ";               // name of the length unit
  int lus = 1;                         // significant characters of ul
  double c2r = qvutil::degree;         // radians per angle unit
  std::string ua = "deg";              // name of the angle unit
  double zero = 1e-12;                 // lengths below it count as zero
  double lambda_ = 1.064e-6;           // wavelength in layout units

  // ------------------------------------------------ set by the first lq_init of a run
  int iprsd = 1;                       // print level of ray-segment data
  int ipctl = 0;                       // print level during cavity test cycles (never above iprsd)
  int iwctl = 0;                       // 1: data lines also during cavity test cycles
  int ipind = 1;                       // print interference results (never above iprsd)
  int pcad_ = 1;                       // print cavity data
  int pcld_ = 1;                       // print lens data
  int pstat_ = 1;                      // print the statistics at the end of a layout
  int nice_ = 0;                       // default repetition limit of a new cavity's test cycles

  // ------------------------------------------------ kept for the process, changed by lq_set only
  int tlt_ = 0;                        // thermal-lens pre-pass switch
  int mnrp = 16;                       // maximum executions of a repetition range or of the last action
  double fslb_ = 3.0;                  // font size of surface labels

  // ------------------------------------------------ set by every lq_init
  double dztol_ = 1e-6;                // distance tolerance of the surface search
  std::vector<std::string> output{std::string(128, ' '), std::string(128, ' ')};  // print formats 1 and 2
  int mct_ = 3;                        // default treatment level of a new cavity (0 to 3)
  double dtun_ = 0.0;                  // default tuning of a new cavity, cycles
  std::string nsdc = "4 ";             // significant digits of printed E formats
  double dpl_ = 0.0, dpr_ = 1.0, dpt_ = 1.0;  // default power loss, reflectance, transmittance
  int ipart = 0;                       // phase convention for coefficients given without phase
  double toni_ = detail::tolerance;  // tolerance of the total-internal-reflection test
  int lcrs = 7, lcds = 1, lcns = 1, lchs = -1;  // surface colours: r or t, d, n, other actions
  double lwcs = 0.2;                   // line width of surfaces
  int icc_ = 2147483647;               // colour index of component interiors; 2147483647: not defined yet
  std::array<double, 3> rgb_d{0.9, 1.0, 1.0};  // colour of component interiors
  int icwis = 6, icwit = 3;            // fill colours of the sagittal and tangential waist markers
  double rwi_ = 4.0;                   // size of a waist marker per waist radius
  double wismin_ = 2.0;                // smallest waist marker, paper millimetres
  char cosa = 'd';                     // action of the closing surfaces of a component
  double csre = 0.0, cstr = 0.0;       // power reflectance and transmittance of closing surfaces
  int npg = 1;                         // pages of the document so far, handed to the plot package at the end
  int nudo = 0;                        // PostScript user objects written in the run
  int nudo_bs = 0;                     // first user object of a stepwise drawing
  double xmmn = 1e24, ymmn = 1e24, xmmx = -1e24, ymmx = -1e24;  // extent of all frames and surfaces
  std::string pid_ = blanks(64);       // page-identification text (while plotting is on)
  std::array<double, 2> p_size{0.0, 0.0};  // paper size handed to the plot package

  // Tables of the beam drawing: distances from the waist per Rayleigh range, the beam
  // radius there per waist radius, and the outline of a waist marker.
  std::array<double, 12> ztab{0, 0.09, 0.18, 0.28, 0.38, 0.5, 0.63, 0.8, 1, 1.4, 2, 5};
  std::array<double, 12> wtab = beam_radius_table(ztab);
  std::array<std::array<double, 2>, 6> wind{{{0, 0}, {0, 1}, {-0.1, 1}, {-0.1, -1}, {0, -1}, {1, 0}}};

  static std::array<double, 12> beam_radius_table(const std::array<double, 12>& z);
};

inline std::array<double, 12> Settings::beam_radius_table(const std::array<double, 12>& z) {
  std::array<double, 12> w{};
  for (std::size_t i = 0; i < z.size(); ++i) w[i] = std::sqrt(1.0 + z[i] * z[i]);
  return w;
}

}  // namespace lucetra
