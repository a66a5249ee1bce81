// Cavity evaluation after a round trip: round-trip phase and resonance enhancement,
// finesse and bandwidth, the eigenmode and stability of each plane, the closing mismatch,
// the misalignment against the eigenray, mode and impedance matching, and the choice
// between another search for the eigenray and the final cycle.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "lucetra/detail/gaussian.hpp"
#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/tracer/detail/cavity_cycles.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// A note's text in bold, followed by the bell.
std::string emphasised(std::string_view text) {
  std::string out(qvutil::bold);
  out += text;
  out += qvutil::plain;
  out += qvutil::bell;
  return out;
}

double index_of(int comp) {
  const auto& s = store_state();
  const int m = s.cp.holds(comp) ? s.cp(comp).med : 0;
  return refractive_index(s, m);
}

// One evaluation of the cavity being closed: the store's records taken once, then one
// step per quantity, in the order the results are printed.
class CavityEvaluation {
 public:
  CavityEvaluation(trace_state& t, complex aq)
      : t_(t),
        s_(store_state()),
        ts_(trace_stores()),
        n_(t_.icav),
        nn_(num(n_)),
        c_(s_.ca(n_)),
        r_(s_.nc(t_.inc)),
        S_(t.irst),
        P_(s_.rs(S_).ip),
        N_(ts_.irn),
        F_(s_.sf(t.isf)),
        efmt_("E-0." + std::string(qvutil::trim_right(s_.nsdc)) + "e+"),
        aq_(aq) {}

  complex run() {
    light();
    alignment();
    round_trip_factor();
    const bool outer_final = s_.nc.holds(1) && s_.nc(1).st == 4;
    if (!outer_final) return aq_;
    finesse();
    eigenmodes(ts_.kh * index_of(s_.rs(N_).cp));  // in the medium of the closing segment
    closing_mismatch();
    const std::array<double, 3> mis = eigenray_misalignment();
    t_.ir = P_;
    mode_matching();
    if (r_.nrep < c_.nic)
      repeat();
    else
      finish(mis);
    t_.gsum = t_.gp1 = t_.gp2 = PlanePair{};
    return aq_;
  }

 private:
  std::string e(double x) const { return std::string(qvutil::trim_right(qvutil::r2c(x, efmt_))); }

  // Light entering the cavity and left after the round trip.
  void light() {
    dark_ = std::abs(s_.rs(S_).a) < no_power;
    if (dark_)
      lq_msg(1, "No light in cavity #" + nn_ + "!");
    else if (std::abs(s_.rs(N_).a) < no_power)
      lq_msg(1, "No light left after round-trip in cavity #" + nn_ + "!");
  }

  // The closing mismatch against the beam's own size and divergence.
  void alignment() {
    if (t_.cstep != 4) return;
    const ray_segment& a = s_.rs(S_);
    const ray_segment& b = s_.rs(N_);
    if (std::abs(c_.mis[0]) > 0.5 * (a.w1[0] + b.w1[0]) ||
        std::abs(c_.mis[1]) > 0.5 * (b.w0[0] / b.z0[0] + a.w0[0] / a.z0[0]))
      lq_msg(1, "Light path of cavity " + nn_ + " badly aligned or not closed at all!");
  }

  // Round-trip factor, held on resonance from level 2 on, and the resonance enhancement.
  void round_trip_factor() {
    if (std::abs(aq_) < qvutil::tiny) aq_ = qvutil::tiny;
    c_.rtp = std::arg(aq_);
    a_ = std::abs(aq_);
    if (c_.mct > 1) aq_ = a_;
    aq_ *= std::exp(complex(0.0, 2.0 * pi * c_.dtu));
    // A lossless cavity on resonance has no finite enhancement; it is stored as 1.
    c_.enh = std::abs(1.0 - aq_) < tolerance ? complex(1.0) : 1.0 / (1.0 - aq_);
    if (1.0 - a_ >= tolerance) {
      s_.rs(S_).a *= c_.enh;
    } else {
      lq_msg(1, "No loss in cavity #" + nn_ + "! Resonance enhancement ignored.");
      // A gain: the light would grow without bound, and the finesse below is left undefined.
      if (a_ > 1.0) {
        std::string a = e(a_);
        a.erase(0, std::min(a.find_first_not_of(' '), a.size()));
        lq_msg(1, "Round-trip factor of cavity #" + nn_ + " is " + a + " (above 1)!");
      }
    }
  }

  // Finesse and bandwidth. A lossless cavity (x = 0) has no finite finesse, nor has one
  // with a round-trip gain (a above 1, x below 0): both are undefined like a cavity of too
  // high a loss.
  void finesse() {
    const double x = (1.0 - a_) / (2.0 * std::sqrt(a_));
    const bool finesse_defined = std::abs(x) <= 1.0 && x != 0.0 && a_ <= 1.0;
    if (finesse_defined) {
      c_.fin = std::numbers::pi / 2 / std::asin(x);
      c_.bw = c_.fsr / c_.fin;
    }
    if (s_.pcad_ == 0) return;
    lq_msg(0, "\\\\*** Evaluated data of cavity " + nn_ + " (when in resonance):");
    std::string line = "*** Round-trip phase =" + e(std::arg(aq_) / s_.c2r) + ",  FSR =" + e(c_.fsr);
    if (finesse_defined)
      line +=
          ",  Bandwidth =" + e(c_.bw) + ",  Finesse = " + std::string(qvutil::trim_right(qvutil::r2c(c_.fin, "F.1")));
    else if (!dark_)
      line += ",  Finesse undefined!";
    else
      line += ",  Finesse = n/a";
    if (line.size() > 160) line.resize(160);
    lq_msg(0, line);
  }

  // The eigenmode of each plane from the round-trip matrices, in the medium of wave number knh.
  void eigenmodes(double knh) {
    static const char* const labels[] = {"*** Tangent. plane:", "*** Sagittal plane:"};
    for (int q = 0; q < 2; ++q) {
      const Matrix2& m = r_.m3[q];
      mode_[q] = eigenmode(m, knh);
      keep_mode_gouy(q, m);
      if (!mode_[q]) {
        if (eigenmode_undefined(m))
          lq_msg(0, std::string(labels[q]) + emphasised("  Mode of Cavity " + nn_ + " undefined!"));
        else
          lq_msg(0, std::string(labels[q]) + emphasised("  Cavity " + nn_ + " unstable!"));
        continue;
      }
      const Eigenmode& md = *mode_[q];
      c_.ew0[q] = md.w0, c_.ez0[q] = md.z0, c_.ew[q] = md.w, c_.ez[q] = md.z, c_.ek[q] = md.c;
      if (s_.pcad_ != 0) {
        std::string line = std::string(labels[q]) + "  w0 =" + e(md.w0) + ",  z0 =" + e(md.z0) + ",  w1 =" + e(md.w) +
                           ",  z1 = " + e(md.z) + ",  R1 =";
        line.resize(160, ' ');
        number(md.c, -std::atoi(s_.nsdc.c_str()), line, nullptr, 1);
        lq_msg(0, qvutil::trim_right(line));
      }
    }
  }

  // Below level 3 the final cycle runs with the entering beam, whose Gouy sum over a round
  // trip is no property of the cavity unless it is the eigenmode: the eigenmode's round-trip
  // Gouy phase of the plane is kept for the end of the final cycle.
  void keep_mode_gouy(int q, const Matrix2& m) {
    if (t_.mode_gouy.size() <= static_cast<std::size_t>(n_)) t_.mode_gouy.resize(static_cast<std::size_t>(n_) + 1);
    std::optional<double>& g = t_.mode_gouy[static_cast<std::size_t>(n_)][static_cast<std::size_t>(q)];
    g.reset();
    if (mode_[q] && c_.mct < 3) g = eigenmode_gouy(m);
  }

  // Closing mismatch, its angle from now on in the angle unit.
  void closing_mismatch() {
    c_.mis[1] /= s_.c2r;
    if (s_.pcad_ != 0)
      lq_msg(0, "*** Mismatch for closing cavity " + nn_ + ":  Position:  " + e(c_.mis[0]) + ",  Angle:  " + e(c_.mis[1]));
  }

  // Misalignment against the eigenray: position, angle and the angle of incidence at F.
  std::array<double, 3> eigenray_misalignment() {
    std::array<double, 3> mis{huge, huge, huge};
    if (!mode_[0]) return mis;
    const double dx = t_.eigc[0], da = t_.eigc[1], m = t_.mstab;
    if (std::abs(m) <= tolerance) {
      if (s_.pcad_ != 0) {
        if (c_.nic == 0) {
          lq_msg(0, emphasised("*** Degenerate cavity?"));
        } else {
          lq_msg(0, emphasised("*** Attempt failed to find eigenray of cavity!  Degenerate cavity?"));
          r_.nrep = c_.nic;
        }
      }
      return mis;
    }
    const char* kind = nullptr;
    if (std::abs(m) < 0.001)
      kind = "*** Cavity close to plane-parallel, concentric or confocal!";
    else if (std::abs(4.0 - m) < 0.001)
      kind = "*** Cavity close to confocal (2-beam case)!";
    if (s_.pcad_ != 0 && kind != nullptr) lq_msg(0, emphasised(kind));
    const ray_segment& rs_s = s_.rs(S_);
    const ray_segment& rs_p = s_.rs(P_);
    mis[0] = (c_.er[0] - rs_p.rd) + dx;
    mis[1] = wrap_angle(c_.er[1] - rs_s.ag + da) / s_.c2r;
    const double ratio = index_of(rs_s.cp) / index_of(rs_p.cp);
    const double arg = std::clamp(std::sin(rs_s.ag - da - F_.ag) * ratio, -1.0, 1.0);
    const double tt = std::asin(arg);
    // The side of F that S leaves into: along F's normal or against it. This holds for a
    // coupler without body as for one whose body S enters.
    const double u = std::cos(rs_s.ag - da - F_.ag) >= 0.0 ? 1.0 : -1.0;
    const double v = rs_s.act.al == 't' ? 1.0 : -1.0;
    double in = std::fmod(v * u * tt + F_.ag - rs_p.ag + pi / 2, pi);
    if (in < 0) in += pi;
    mis[2] = (in - pi / 2) / s_.c2r;
    if (s_.pcad_ != 0)
      lq_msg(0, "*** Misalignment w.r.t. cavity eigenray:  Position:  " + e(mis[0]) + ",  Angle:  " + e(mis[1]) +
                    ",  " + e(mis[2]));
    return mis;
  }

  // Mode matching against the entering beam, and the impedance matching it asks for.
  void mode_matching() {
    both_ = mode_[0] && mode_[1];
    if (!both_) return;
    if (P_ != 0) {
      ts_.cws = s_.rs(S_).w1;
      ts_.cks = s_.rs(S_).c1;
    }
    for (int q = 0; q < 2; ++q) {
      const double w = mode_[q]->w, ws = ts_.cws[q];
      // No entering beam known yet: no overlap.
      const double mmq = ws > 0 && w > 0
                             ? 2.0 / std::sqrt(std::pow(w / ws + ws / w, 2) +
                                               std::pow(ts_.kh * ws * w * (ts_.cks[q] - mode_[q]->c), 2))
                             : 0.0;
      c_.mm[q] = mmq;
    }
    mt_ = c_.mm[0], ms_ = c_.mm[1];
    if (s_.pcad_ != 0)
      lq_msg(0, "*** Mode matching (for perfect alignment):  mt*ms =" + e(mt_) + " *" + e(ms_) + " =" + e(mt_ * ms_));
    if (s_.pcad_ != 0 && F_.igr == 0 && !dark_) {
      const double R = std::norm(F_.ra), T = std::norm(F_.ta);
      const double g = std::abs(t_.coef) > 0 ? (R + T) * a_ / std::abs(t_.coef) : 0.0;
      efmt_ = "E1.6e+";
      lq_msg(0, "*** Perfect impedance matching requires:  r =" + e(g * g) + ",  t =" + e(std::max(R + T - g * g, 0.0)));
      if (r_.nrep == c_.nic && s_.ipctl == 1) {
        lq_msg(0, "\\\\*** Final cycle for cavity " + nn_ + ":");
        show_heading(t_);
      }
    }
  }

  // Another round of test cycles: the eigenray estimate goes into the slot below the
  // store's start, and the cavity starts again from it.
  void repeat() {
    const double dx = t_.eigc[0], da = t_.eigc[1];
    const int slot = -1 - n_;
    while (slot < s_.lnrs) s_.rs = alloc_rs(s_.rs, true);
    s_.rs(slot) = s_.rs(P_);
    t_.ir = slot;
    ray_segment& sl = s_.rs(slot);
    sl.rd -= dx;
    sl.x2 = F_.x - sl.rd * F_.sinag;
    sl.y2 = F_.y + sl.rd * F_.cosag;
    ray_segment& st = s_.rs(S_);
    st.ip = slot;
    st.ag -= da;
    st.a *= 1.0 - aq_;
    t_.cstep = 1;
    t_.cstate = 1;
    r_.lsf(0) = 1;
    r_.st = 1;
    r_.nrep += 1;
    if (s_.pcad_ != 0) {
      lq_msg(0, "\\\\*** Repetition " + num(r_.nrep) +
                    " of cavity test cycles to (further) approach the eigenray of cavity " + nn_ + ":");
      show_heading(t_);
      if (s_.ipctl > 0) lq_msg(0, "*** First test cycle to evaluate data of cavity " + nn_ + ":");
    }
  }

  // The final cycle: the misalignment is kept, and at the highest level the entering beam
  // becomes the eigenmode, scaled by the mode matching.
  void finish(const std::array<double, 3>& mis) {
    c_.er = mis;
    if (c_.mct != 3) return;
    ray_segment& st = s_.rs(S_);
    if (both_) st.a *= std::sqrt(mt_ * ms_);
    for (int q = 0; q < 2; ++q) {
      if (!mode_[q]) continue;
      const Eigenmode& md = *mode_[q];
      st.w0[q] = md.w0, st.z0[q] = md.z0, st.w1[q] = md.w, st.z1[q] = md.z;
      st.c1[q] = md.c;
    }
  }

  trace_state& t_;
  StoreState& s_;
  TraceStores& ts_;
  const int n_;
  const std::string nn_;
  cavity_data& c_;
  nested_cavity& r_;
  const int S_, P_, N_;  // segment entering the cavity, the one it starts from, the closing one
  const surface& F_;     // the cavity's start surface
  std::string efmt_;     // number format of the printed values
  complex aq_;           // round-trip amplitude factor
  bool dark_ = false;    // no light entered the cavity
  double a_ = 0;         // magnitude of the round-trip factor
  std::optional<Eigenmode> mode_[2];
  bool both_ = false;    // both planes have an eigenmode
  double mt_ = 0, ms_ = 0;  // mode matching per plane
};

}  // namespace

complex cavity(trace_state& t, complex aq) { return CavityEvaluation(t, aq).run(); }

}  // namespace lucetra::detail
