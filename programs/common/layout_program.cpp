#include "common/layout_program.hpp"

#include <csignal>
#include <span>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvplot/colours.hpp"
#include "qvutil/qvutil.hpp"

namespace programs {

void start_program(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  qvutil::set_command_line(argc, argv);
}

void set_line(std::array<std::string, 100>& lines, std::size_t index, std::string_view text) {
  std::string& l = lines.at(index - 1);
  l.assign(text.substr(0, line_length));
  l.resize(line_length, ' ');
}

// Every element blank first: unassigned elements are comment lines to the reader.
void set_mirror_lines(std::array<Line, 3>& mir) {
  for (Line& l : mir) l.fill(' ');
  set_line(mir, 1, "p a=str, cc=0., rr=1.0");
  set_line(mir, 2, "d @a,  0.,  0.,  rd=25.4,  ag=0., c=cc, r=rr #Mirror@lc9,-7");
  set_line(mir, 3, " +  t,  dx=9.5, da=180.0");
}

void set_tiptilt_lines(std::array<Line, 8>& tt) {
  for (Line& l : tt) l.fill(' ');
  set_line(tt, 1, "p a=str, cc=0.");
  set_line(tt, 2, "d  str, 0.0, 0.0, rd=25.4 # TipTilt");
  set_line(tt, 3, "+  t, dm=9.0, da=180");
  set_line(tt, 4, "d  h, -26., 0.,  rd= 62, icc=13");
  set_line(tt, 5, "+  h, dm=90.0, da=180");
  set_line(tt, 6, "h  h, -26., 0., rd=25.4");
  set_line(tt, 7, "+  h, dm=90.0, rd=25.4");
}

void run_layout(const TableData& data, std::string_view data_file) {
  // Set-up: letter paper in landscape, millimetres; one square frame at scale 0.06 with a solid grid.
  lucetra::lq_init({.pform = "LETTER_L", .units = "mm"});
  lucetra::lq_frame(-1500.0, -1500.0, 1500.0, 1500.0, {.xp = 25.0, .yp = 25.0, .scale = 0.06, .gpat = 0});
  lucetra::lq_set({.output1 = "rs s1 s2 act x1 y1 x2 y2 rd  w1t w2t lb",
                   .output2 = "rs x1 y1 x2 y2  Gp1 Gp2 lb",
                   .rix = std::vector<double>{1.44963},
                   .fslb = 2.0,
                   .ipctl = 0,
                   .mct = 2,
                   .pstat = 0,
                   .nice = 1});
  lucetra::bind_c("mirror", std::span<const Line>(data.mir));
  lucetra::bind_c("tt", std::span<const Line>(data.tt));

  // The table, then the trace of its input beam with the data of the marked surfaces.
  lucetra::input_c(std::span<const std::string>(data.lqd));
  lucetra::lq_trace(std::nullopt, data_file);

  // Bands at three, two and one beam radii, the centre lines, then the surfaces on top.
  const int wide = qvplot::set_color(std::array<double, 3>{1.0, 0.8, 0.8});
  lucetra::lq_beam({.bw = 3.0, .fill = wide});
  const int middle = qvplot::set_color(std::array<double, 3>{1.0, 0.6, 0.6});
  lucetra::lq_beam({.bw = 2.0, .fill = middle});
  lucetra::lq_beam({.bw = 1.0, .fill = 2});
  lucetra::lq_beam({.bw = 0.0, .lc = 1, .lp = 5, .lw = 0.2});
  lucetra::lq_surf({.lw = 0.3});
  lucetra::lq_exit();
}

}  // namespace programs
