// A first table: reads first_table.lqd from the working directory, traces the laser beam
// through it, draws the table on one page and writes the data lines of the surfaces marked ">".
#include "lucetra/lucetra.hpp"

int main() {
  // A layout run on landscape A4 in millimetres and degrees; the page goes to first_table.ps.
  lucetra::lq_init({.pform = "A4_L", .units = "mm", .psout = "first_table"});
  // The window x -30 to 480, y -30 to 230 at 0.45 paper mm per mm, its lower left corner 25 mm
  // and 40 mm from the page's, with a grid every 50 mm. The frame comes before the data.
  lucetra::lq_frame(-30., -30., 480., 230., {.xp = 25., .yp = 40., .scale = 0.45, .grid = 50.});
  // The columns of the data lines; the terminal keeps its default columns.
  lucetra::lq_set({.output2 = "rs s2 act y2 w2t w2s z2t z2s z0t pw lb"});
  lucetra::input_f("first_table.lqd");
  // Beam 1 and its split branch; the data lines go to first_table.txt.
  lucetra::lq_trace(1, "first_table.txt");
  lucetra::lq_beam({.bw = 3.0, .fill = 2});         // the beam, three beam radii wide, in red
  lucetra::lq_beam({.lc = 1, .lp = 0, .lw = 0.1});  // its centre line and waist markers
  lucetra::lq_surf({.lw = 0.3});                    // the surfaces and their labels, on top
  lucetra::lq_vq({.file = "first_table_vq"});       // the beam as a Vorquel program, not run
  lucetra::lq_exit();                               // ends the run and the page
}
