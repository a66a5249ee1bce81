// PostScript plot package: documents, pages, frames, colours, drawing, text, axes, grids, curve plots.
#pragma once

#include "qvplot/document.hpp"    // ps_init, ps_out, ps_msg, ps_exit, number texts
#include "qvplot/frames.hpp"      // frame_rec, ps_frame, u2p, xf
#include "qvplot/colours.hpp"     // colour and pattern tables, ps_set
#include "qvplot/primitives.hpp"  // ps_line, ps_arc, ps_quad
#include "qvplot/text.hpp"        // ps_text and the mark-up
#include "qvplot/axes.hpp"        // ps_axis, ticks, ps_grid
#include "qvplot/plot.hpp"        // ps_plot
#include "qvplot/contour.hpp"     // ps_contour
#include "qvplot/plot3d.hpp"      // ps_frame3d, ps_plot3d
#include "qvplot/arrow.hpp"       // ps_arrow
#include "qvplot/insert.hpp"      // ps_insert
