// Layout program tov6_zuzire: the tov6 table with the OMC of OMC_zuzire.lqd.
#include <array>
#include <string>

#include "common/layout_program.hpp"

namespace {

// Static storage: bind_c refers to mir and tt until lq_exit.
std::array<std::string, 100> lqd;
// Passed on by reference through TableData, so the definition bound as "mirror" is this array
// itself.
std::array<programs::Line, 3> mir;
// Seven of the eight elements get text; the last stays blank.
std::array<programs::Line, 8> tt;

// Must run before run_layout, which reads the lines. Line numbers run from 1 to 100; set_line
// throws std::out_of_range for any other.
void set_table_lines() {
  using programs::set_line;
  // Every element gets its full width in blanks first, because numbers 21 to 29, 31 to 92 and 100
  // are not set below.
  for (auto& l : lqd) l.assign(programs::line_length, ' ');
  // The only "b" line among these; run_layout passes no beam number, so lq_trace takes beam 1.
  set_line(lqd, 1, "b -2815.,  304.8,  2.1, 3.27, 0.                       # Input beam");
  set_line(lqd, 2, "i tovplat_table.lqd, 0.0,0.0,0.0 # Table");
  // The names tt and mirror in these lines are the ones run_layout binds before it reads the
  // table, so renaming one here needs the same change there.
  set_line(lqd, 3, "i  tt, 625.0, 502.0,  5.52   # TipTilt_1 >>>@cc40,100");
  set_line(lqd, 4, "i  tt,-757.0, 313.0, -176.63 # TipTilt_2 >>>@cc0,-100");
  set_line(lqd, 5, "i  tt,-120.9, 301.0,  29.0   # TipTilt_3 >>>@cc60,-90");
  set_line(lqd, 6, "i mirror, 725.0, 508.0, 46.6   % a=r   # M4 >>@cc35,25");
  set_line(lqd, 7, "i mirror, 725.0, 364.0, -45.0  % a=r # M5 >>@cc25,-25");
  set_line(lqd, 8, "i mirror, 500.0, 364.0, -136.0 % a=str   # M6 >>@cc-25,-25");
  set_line(lqd, 9, "i pico_mirror.lqd, 350.0, 364.0, -135.0 % a=r    # M7 >>@cc-30,-25");
  set_line(lqd, 10, "i dcpd.lqd, 350.0, 589.0, 90.0 % d    # AS-C >>@cc0,35");
  set_line(lqd, 11, "i OMC_zuzire.lqd, -356.5, -12.6,-31.0 # OMC >>@");
  set_line(lqd, 12, "i mirror, -189.4, 255.0,   16.0   % a=r  # M8 >>@cc-40,-10");
  set_line(lqd, 13, "i pico_mirror.lqd, -650.0, 580.0,  163.4,  % a=r # M9 >>@cc-50,10");
  set_line(lqd, 14, "i pico_mirror.lqd,  150.0, 607.0,  -39.1,  % a=r   # M10 >>@cc-60,-25");
  set_line(lqd, 15, "i mirror,  133.7, 700.0,  50.0,  % a=srt   # M11 >>@cc55,25");
  set_line(lqd, 16, "i omc_refl_qpd_sled.lqd, 75.0, 725.4, 180.0 # REFL_QPD >>@");
  set_line(lqd, 17, "i as_qpd_sled.lqd, 400., 150.0,  0.0 # AS_QPD >>@");
  set_line(lqd, 18, "i pico_mirror.lqd,  300.0, 295.0, 44.6, % a=r # M12 >>@cc-45,-45");
  set_line(lqd, 19, "i pico_mirror.lqd,  300.0, 124.6, -135.0 % a=r # M13 >>@cc-10,-40");
  set_line(lqd, 20, "i mirror,  -550, 121., -147.,   % a=r # M14 >>@cc-50,-25");
  // A new line can take a free number; using a taken one replaces the earlier line without a
  // message.
  set_line(lqd, 30, "i mirror, 350.0,540.0,   90.0 % a=t, cc=0.013    # L1 >>@cc45,0");
  set_line(lqd, 93, "i septumports.lqd, 0.0, 0.0, 0.0 %");
  set_line(lqd, 94, "i tov_viewports.lqd, 0.0,    0.0,  0.0 %");
  set_line(lqd, 95, "i beam_dump.lqd, -900., 280.0, 185.0   %     # Dump_2 >>@cc0,60");
  set_line(lqd, 96, "i beam_dump.lqd, 350, -360.0, -45.0   %     # Dump_1 >>@cc0,-70");
  set_line(lqd, 97, "i beam_diverter.lqd, 125.0, 950.0, 90.0 % # BDiv_2 >>@cc50,60");
  set_line(lqd, 98, "i beam_diverter.lqd, 535.0, 650.0, -90.0 % # BDiv_1 >>@cc30,70");
  set_line(lqd, 99, "i fast_shutter.lqd, 250.0, 450.0, 180.0 % # FastShut >>>@cc0,100");
  programs::set_mirror_lines(mir);
  programs::set_tiptilt_lines(tt);
}

}  // namespace

int main(int argc, char** argv) {
  programs::start_program(argc, argv);
  set_table_lines();
  // The braces build a TableData of references, so the temporary may end with the call while the
  // arrays live on.
  programs::run_layout({lqd, mir, tt}, "tov6_center_zuzire.txt");
  return 0;
}
