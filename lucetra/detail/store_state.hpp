// Layout state part of the store: the settings, the stores with their capacities,
// the counts of the current layout and the running totals, and the binding tables.
#pragma once

#include <optional>
#include <vector>

#include "lucetra/store/binding_table.hpp"
#include "lucetra/store/records.hpp"
#include "lucetra/store/settings.hpp"
#include "lucetra/store/stores.hpp"

namespace lucetra::detail {

struct StoreState : Settings {
  // ------------------------------------------------ stores
  Store<component> cp;                 // -1 .. mncp
  Store<surface> sf;                   // nfos .. mnsf
  Store<input_beam> bm;                // 1 .. mnib
  Store<ray_segment> rs;               // lnrs .. mnrs
  Store<saved_segment> sr;             // 1 .. nsr
  Store<split_beam> sb;                // 0 .. mnsb
  Store<nested_cavity> nc;             // 0 .. mncl
  Store<coincident_hit> is;            // 0 .. mnis
  Store<pending_interference> in;      // 0 .. mnin
  Store<layout_frame> fr;              // 1 .. mnfr
  Store<lens> ls;                      // 0 .. mnls
  Store<cavity_data> ca;               // 0 .. mnca
  Store<medium> om;                    // 0 .. mnom
  Store<grating> gd;                   // 0 .. n
  qvutil::IntVector medu;              // medium numbers in use, 1 .. nmd (from index 0)
  std::vector<int> file_units;         // units taken from gun for files the library closes again; kept for the process

  // ------------------------------------------------ capacities and lower bounds
  // Values before the first allocation; lq_init sets them again when it creates the stores.
  int mncp = 8, mnsf = 32, mnib = 0, mnrs = 16, mnsb = 8, mncl = -1, mnis = -1, mnin = -1;
  int mnfr = 0, mnls = -1, mnca = 0, mnom = 1, mnmu = 1;
  int nfos = -4;                       // lowest surface index
  int lnrs = -5;                       // lowest ray-segment index

  // ------------------------------------------------ counts of the current layout
  int noc = 0;                         // components
  int ns = 0;                          // component surfaces
  int nb = 0;                          // input beams
  int nsb = 0;                         // split beams
  int ngd = 0;                         // grating records in use
  int nmd = 0;                         // media in use
  int npin = 0;                        // pending interferences
  int nsr = 0;                         // saved-segment requests
  int nfrm = 0;                        // layout frames
  // What the last trace left, which outlives the call: a trace works on its own copies
  // (trace_state) and leaves them here at its end. ir is the segment the next beam starts
  // at; inc and icav name the cavity a trace ended inside (inc 0: none), and the next trace
  // starts inside it; the Vorquel export leaves the cavity loops its beam path left open
  // in inc. lq_reset clears them.
  int ir = 0;                          // current ray segment (after a trace: the next beam's first)
  int inc = 0;                         // nested-cavity level; 0: not inside a cavity
  int icav = 0;                        // cavity traced last

  // ------------------------------------------------ running totals since the last lq_init
  int cptot = 0, sftot = 0, bmtot = 0, catot = 0, rstot = 0, sbtot = 0;

  // ------------------------------------------------ binding tables
  BindingTable bound_a, bound_c, bound_r, bound_i;

  // ------------------------------------------------ views of lenses(k) and cavities(k)
  RecordView<lens> lenses{&ls};
  RecordView<cavity_data> cavities{&ca};

  // ------------------------------------------------ end of a run
  bool exiting = false;                // lq_exit is running: a fatal message does not call it again
  void (*run_end)(std::optional<int> level) = nullptr;  // lq_exit, once a run entry has registered it
};

}  // namespace lucetra::detail
