// Layout library: one include line per subsystem header.
#pragma once

#include "lucetra/drawing/drawing.hpp"       // lq_frame, lq_surf, lq_beam
#include "lucetra/export/export.hpp"         // finesse, finesse_f, finesse_c
#include "lucetra/export/vorquel.hpp"        // lq_vq
#include "lucetra/reader/reader.hpp"         // input_f, input_c
#include "lucetra/run/run.hpp"               // lq_init, lq_set, lq_reset, lq_exit
#include "lucetra/store/bindings.hpp"        // bind_a, bind_c, bind_r, bind_i
#include "lucetra/store/frame_surfaces.hpp"  // dfos, set_fc
#include "lucetra/store/media.hpp"           // set_om
#include "lucetra/store/messages.hpp"        // lq_msg, lq_fatal, exitsr, i2c
#include "lucetra/store/queries.hpp"         // lq_lens, lq_cavity
#include "lucetra/store/records.hpp"         // the layout records
#include "lucetra/store/stores.hpp"          // stores, allocators, lenses, cavities
#include "lucetra/tracer/tracer.hpp"         // lq_trace
#include "lucetra/version.hpp"               // version
