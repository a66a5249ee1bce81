// The trace driver: trace.
#include <string>

#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/frame_surfaces.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/store/stores.hpp"
#include "lucetra/tracer/detail/cavity_cycles.hpp"
#include "lucetra/detail/gaussian.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// The beam-start surface 0 at the beam's start point, rebuilt for every trace.
void beam_start_surface(const input_beam& b) {
  auto& f = store_state().sf(0);
  f.nm = fixed_text("@ beam start", surface::nm_len);
  const std::string_view name = qvutil::trim_right(b.nm);
  f.dout = !name.empty() && name.back() == '>' ? 1 : 0;
  f.ac = fixed_text("n", surface::ac_len);
  f.k = 1, f.kbeg = 1, f.nrep = 0, f.prot = 0;
  f.x = b.x, f.y = b.y;
  f.ag = b.ag;
  f.sinag = std::sin(b.ag), f.cosag = std::cos(b.ag);
  f.c = {0.0, 0.0};
  f.igr = 0;
  f.fl = blanks(surface::fl_len);
  set_fc(0, 0);
}

// The first segment of the beam, at its start point, of length 0.
void first_segment(trace_state& t, const input_beam& b, double knh) {
  auto& s = store_state();
  auto& ts = trace_stores();
  ray_segment& r = s.rs(t.ir);
  r = ray_segment{};
  r.ip = t.ir;
  r.s2 = 0;
  r.x2 = b.x, r.y2 = b.y;
  r.ag = b.ag;
  if (b.med < 1) {
    r.cp = 0;
    ts.nov = 0;
  } else {
    r.cp = -1;
    ts.nov = 1;
    s.sb(0).vol(1) = -1;
  }
  r.a = b.a;
  for (int q = 0; q < 2; ++q) {
    const PlaneBeam g = beam_start(b.c[q], b.w[q], b.z[q], knh, t.rixi);
    r.w0[q] = g.w0;
    r.z0[q] = g.z0;
    r.z2[q] = r.z1[q] = g.z;
    r.w2[q] = r.w1[q] = g.w;
    r.c2[q] = r.c1[q] = g.c;
    t.zz0[q] = g.zz0;
    t.ww0[q] = g.ww0;
  }
}

}  // namespace

bool next_split_beam(trace_state& t) {
  auto& s = store_state();
  // Each pass moves isb up by one, and the way back to isb0 is taken once (isb0 is then
  // cleared), so the search passes nsb within twice the number of branches.
  const int max_steps = 2 * s.nsb + 4;
  for (int n = 0; n < max_steps; ++n) {
    t.isb += 1;
    if (t.ncmax < 1 || t.isb > s.nsb) {
      if (t.isb0 > 0) {
        t.isb = t.isb0;
        t.isb0 = 0;
      }
      if (t.isb > s.nsb) return false;
      if (s.sb(t.isb).cavo != 0) continue;
    } else {
      const split_beam& b = s.sb(t.isb);
      if (b.ire != 0) continue;
      if (t.isb0 == 0) t.isb0 = t.isb;
      if (b.cavo != 1) continue;
    }
    t.ir = s.sb(t.isb).irs;
    if (t.ir != 0) return true;
  }
  return false;
}

namespace {

// Resumes split beam isb at the end of its segment at the split: its stored action at the
// first hit, its Gouy sums, cavity matrices and volume list; the heading again when
// printing; the next hit's segment begins the branch.
void resume_split_beam(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  split_beam& b = s.sb(t.isb);
  t.isf = s.rs(t.ir).s2;
  for (int l = 1; l <= t.ncmax && s.nc.holds(l); ++l) {
    const qvutil::IntVector& passed = s.nc(l).lsf;
    bool found = false;
    for (int i = 1; passed.allocated() && i <= passed.ubound() && !found; ++i) found = passed(i) == t.isf;
    if (found) {
      t.inc = l;
      break;
    }
  }
  t.resume = 1;
  t.stored = 1;
  t.gp2 = {b.gp[0], b.gp[1]};
  t.gsum = {b.gp[2], b.gp[3]};
  ts.pabs = 0, ts.dc = {0.0, 0.0};
  if (s.nc.holds(t.inc)) {
    s.nc(t.inc).m3 = b.m3;
    s.nc(t.inc).m2 = b.m2;
  }
  ts.nov = b.vol.allocated() ? b.vol(0) : 0;
  qvutil::IntVector& live = s.sb(0).vol;
  if (ts.nov > live.ubound()) live = qvutil::alloc_iv(live, 2 * ts.nov, 0);
  for (int i = 1; i <= ts.nov; ++i) live(i) = b.vol(i);
  if (ts.iprt == 1) {
    lq_msg(0, "");
    show_heading(t);
  }
  s.rs(ts.irn).ip = t.ir;
  b.irn = ts.irn;
  ts.irn -= 1;
}

}  // namespace

void trace(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  input_beam& b = s.bm(ts.ib_);

  // Start of the trace.
  b.seg[0] = t.ir;
  ts.irn = t.ir;
  t.nis = 0, t.nss = 0;
  s.is(0).isf = 0;
  t.isb = 0, t.isb0 = 0, s.nsb = 0, t.ncmax = 0;
  t.no_splits = false;
  t.leak = {no_leak, no_leak};
  t.opp = 0, t.ipath = 0;
  s.sb(0).op = 0;
  t.gsum = t.gp1 = t.gp2 = PlanePair{};
  ts.pabs = 0, ts.dc = {0.0, 0.0};
  t.dnext = 0, t.dmin = 0;
  ts.iout = {};
  t.nal = 0;

  // Print formats.
  const std::string unit = s.ul.substr(0, static_cast<std::size_t>(s.lus));
  if (t.mode > 0) {
    if (qvutil::trim_right(s.output[1]).empty()) s.output[1] = s.output[0];
    outform(t, 2, unit);
  }
  if (s.iprsd > 0) outform(t, 1, unit);
  t.rixp = 0, t.resume = 0;

  // Input medium and the first segment.
  s.cp(-1).med = b.med;
  t.rixi = refractive_index(s, b.med);
  s.sb(0).vol(0) = 0;
  first_segment(t, b, t.rixi * ts.kh);
  beam_start_surface(b);

  // Main loop: one hit per pass. Every hit adds a segment, and the segment store refuses
  // to grow beyond max_store_records, so a trace that never ends stops there.
  for (;;) {
    if (ts.irn + 1 > s.mnrs) s.rs = alloc_rs(s.rs);
    t.isf = s.rs(t.ir).s2;
    pray(t);
    if (t.isf != 0) continue;

    // Branch end.
    s.sb(t.isb).ire = t.ir;
    // A cavity still open at the end of a branch that did not end with "i" has its light
    // path checked here.
    cavity_branch_end(t);
    t.nss = 0, t.nis = 0;
    t.opp = 0;

    if (!next_split_beam(t)) return;
    resume_split_beam(t);
  }
}

}  // namespace lucetra::detail
