// The beam path of a Vorquel export: propagation, surface, split, branch, interference and
// cavity lines of each exported segment, and the surface lines with their labels.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/export/detail/segment_length.hpp"
#include "lucetra/export/detail/vq_export.hpp"
#include "lucetra/export/detail/vq_lines.hpp"
#include "lucetra/store/messages.hpp"

namespace lucetra::detail {

// The text is formed even for a field that failed its range check, "psi(0)" for instance, so the
// field has to be tested before its text goes into a program line; row and rt_surf do that.
std::string VqField::text() const { return (aux ? "psi_x(" : "psi(") + vq_int(index) + ")"; }

std::string VqExport::ind() const { return vq_indent(indent); }

std::string VqExport::plot_line(std::string_view text) const {
  return prefix + vq_indent(indent - 2) + std::string(text);
}

// Gives the 1-based place of the layout's cavity c in the list of cavities, 0 when it is not
// listed. With cavities {3, 5}, cavity 5 has number 2, and that number indexes nrt and pwc in the
// written program.
int VqExport::cavity_number(int c) const {
  for (std::size_t j = 0; j < cavities.size(); ++j)
    if (cavities[j] == c) return static_cast<int>(j) + 1;
  return 0;
}

// An index out of range is no error here: the field comes back with a reason in `why`, and the
// line that needs it turns into a comment. With nfield = 4, psi(5) carries "regular field 5 beyond
// 4".
VqField VqExport::psi(int j) const {
  VqField f{false, j, ""};
  if (j < 1) f.why = "no regular field stands there";
  else if (j > nfield) f.why = "regular field " + vq_int(j) + " beyond " + vq_int(nfield);
  return f;
}

// Index 0 is what free_slot gives when each slot is taken, so running out of slots shows up here
// as a field with a reason.
VqField VqExport::psi_x(int p) const {
  VqField f{true, p, ""};
  if (p < 1 || p > naux) f.why = "no free auxiliary field";
  return f;
}

std::string sflab(int s) {
  const auto& st = store_state();
  return vq_sflab(st.sf.holds(s) ? std::string_view(st.sf(s).nm) : std::string_view(), s);
}

std::string label(int s) { return vq_label_text(sflab(s)); }

// Measured from the parent's end point to the segment's own end point, with the end surface's vp
// passed along. A segment that is not stored, or whose parent is not, has length 0.
double vq_length(int k) {
  const auto& s = store_state();
  if (!s.rs.holds(k) || !s.rs.holds(s.rs(k).ip)) return 0.0;
  const ray_segment& r = s.rs(k);
  const ray_segment& p = s.rs(r.ip);
  const double v = s.sf.holds(r.s2) ? s.sf(r.s2).vp : 0.0;
  return segment_length(r.x2 - p.x2, r.y2 - p.y2, v);
}

// Works back from the stored amplitude, taken as that of the segment's end, by undoing the
// absorption. With alpha = 0.1 and a length of 2 the power is multiplied by exp(0.2), about 1.22.
double vq_start_power(int k) {
  const auto& s = store_state();
  if (!s.rs.holds(k)) return 0.0;
  const ray_segment& r = s.rs(k);
  const int med = s.cp.holds(r.cp) ? s.cp(r.cp).med : 0;
  const double alpha = medium_of(s, med).abs;
  const double p = std::norm(r.a);
  // The power falls by exp(-alpha d) along the segment.
  return alpha > 0 ? p * std::exp(alpha * vq_length(k)) : p;
}

namespace {

// A component that is not in the store counts as medium 0.
double medium_index(int component) {
  const auto& s = store_state();
  const int med = s.cp.holds(component) ? s.cp(component).med : 0;
  return refractive_index(s, med);
}

// Two beams that leave a surface as one must get there by opposite actions, one transmitted and
// one reflected; this gives the second beam's action from the first's.
char flipped(char a) { return a == 't' ? 'r' : 't'; }

// A line that cannot be written for want of a field, a slot or a record: a comment that
// names the segment stands in its place.
void left_out(VqExport& x, int k, std::string_view why) {
  x.out->line(x.ind() + "! rs" + vq_int(k) + ": line left out, " + std::string(why));
}

// Writes one line in either case: the code when the listed fields all pass, else a comment with
// the reason of the first that fails. Each field named in `code` must therefore be in `fields`.
void row(VqExport& x, int k, const std::string& code, std::string_view comment, int min_column,
         std::initializer_list<const VqField*> fields) {
  for (const VqField* f : fields) {
    if (!f->ok()) {
      left_out(x, k, f->why);
      return;
    }
  }
  x.out->line(vq_commented(code, comment, min_column));
}

// Goes through the segments in trace order and keeps a ledger of which beam stands in which
// program field. lrf holds the segment of each regular field, lxf that of each auxiliary slot (0
// or less: free), lnc the stack of open cavities with inc as its depth, and jf_ the regular field
// the walk is in. The written calls change fields in place, so a field needed twice has to be
// copied before its surface lines are written.
class Walk {
 public:
  explicit Walk(VqExport& x) : x_(x), s_(store_state()) {}
  void run();

 private:
  const ray_segment* seg(int i) const { return s_.rs.holds(i) ? &s_.rs(i) : nullptr; }
  int end_surface(int i) const { return seg(i) ? seg(i)->s2 : 0; }
  // The lowest matching field wins; 0 means none, and psi(0) then carries the reason into the
  // lines that wanted it.
  int field_at(int segment) const {
    for (int p = 1; p <= x_.nfield; ++p)
      if (x_.lrf[p] == segment) return p;
    return 0;
  }
  int free_slot() const {
    for (int p = 1; p <= x_.naux; ++p)
      if (x_.lxf[p] <= 0) return p;
    return 0;
  }
  // take, release and stand ignore an index out of range, so slot 0 or a field past nfield can be
  // passed on without a check.
  void take(int slot, int segment) {
    if (slot >= 1 && slot <= x_.naux) x_.lxf[slot] = segment;
  }
  void release(int slot) {
    if (slot >= 1 && slot <= x_.naux) x_.lxf[slot] = 0;
  }
  void stand(int j, int segment) {
    if (j >= 1 && j <= x_.nfield) x_.lrf[j] = segment;
  }
  int icv() const { return x_.lnc[static_cast<std::size_t>(x_.inc)].cav; }
  VqOpenCavity& top() { return x_.lnc[static_cast<std::size_t>(x_.inc)]; }
  std::string mode(int cav, char letter) const;

  bool interference(int k, int es);    // false: the segment is done
  void cavity_exit(int k, int ipi);
  void ordinary(int k, int ipi);
  void cavity_loop(int kseg, int kn);

  VqExport& x_;
  StoreState& s_;
  int jf_ = 1;
};

// Extra arguments of vq_interfere, empty unless the cavity's mct is above 1. A detuning dtu of
// 0.25 adds phoff = 2 pi * 0.25 = 1.5708; one within the store's `zero` adds no phoff.
std::string Walk::mode(int cav, char letter) const {
  if (!s_.ca.holds(cav) || s_.ca(cav).mct <= 1) return "";
  std::string m = ",'" + std::string(1, letter) + "'";
  if (std::abs(s_.ca(cav).dtu) > s_.zero) m += ",phoff=" + vq_real(2 * std::numbers::pi * s_.ca(cav).dtu);
  return m;
}

void Walk::run() {
  for (int k = x_.rs1; k <= x_.rs2; ++k) {
    const ray_segment* sk = seg(k);
    if (!sk) continue;
    int es = sk->s2;
    // A segment that leaves the layout gets no line of its own; its field ends there, and
    // the next segment may still take up a branch.
    const bool leaves = es >= -4 && es <= -1;
    // Propagation.
    stand(jf_, k);
    int kseg = k;
    const int kp = sk->ip;
    if (const ray_segment* p = seg(kp); p && !leaves) {
      const double d = vq_length(k);
      // The limit applies to the length times unit_: with unit_ = 0.001, stretches of up to 0.01
      // layout units get no propagation line.
      if (d > 1e-5 / s_.unit_) {
        const VqField f = x_.psi(jf_);
        row(x_, k, x_.ind() + "call vq_propagate(" + f.text() + "," + vq_real(d) + ")",
            "! propagate rs" + vq_int(k) + ": " + label(p->s2) + " -> " + label(es), vq_call_column, {&f});
      }
    }
    // An interference closed by this segment.
    if (!leaves && !interference(k, es)) continue;
    // A split saved.
    if (!leaves && x_.isb >= 1 && x_.isb <= x_.lsr && s_.sb.holds(x_.isb) && s_.sb(x_.isb).irs == k) {
      // isb moves on past each record it meets, whether or not a field is saved, so the split
      // records must be in the order of their segments.
      const split_beam& b = s_.sb(x_.isb++);
      if (b.irn > 0) {
        // The copy is taken before the surface lines alter the current field. It is also entered
        // under segment k: if segment 3 stands in psi(1) and is copied to psi(2), segment 4 then
        // takes over psi(1), and a later child of 3 finds psi(2) through field_at. Past nfield the
        // copy becomes a comment, while nf still counts up.
        ++x_.nf;
        stand(x_.nf, k);
        const VqField to = x_.psi(x_.nf), from = x_.psi(jf_);
        row(x_, k, x_.ind() + to.text() + "=" + from.text(), "! save field split off at " + label(es), vq_save_column,
            {&to, &from});
      }
    }
    // The last segment gets no surface lines.
    if (k == x_.rs2) break;
    // Change of branch.
    const int kn = k + 1;
    const ray_segment* sn = seg(kn);
    if (!sn) break;
    const int kb = sn->ip;
    // Nothing goes on from the frame itself.
    if (leaves && kb == k) continue;
    // The next segment starts from an earlier one, so the surface lines below are for the end of
    // kb, acting on the field saved there.
    if (kb != k) {
      x_.out->line("!");
      x_.out->line("!  Continue at " + label(end_surface(kb)) + ":");
      kseg = kb;
      es = end_surface(kb);
      jf_ = field_at(kb);
      bool split = false;
      // The split beams of this trace; records past them may be left from an earlier one.
      for (int j = 1; j <= s_.nsb && s_.sb.holds(j) && !split; ++j) split = s_.sb(j).irs == kb;
      // Without a split record for kb no surface lines are written, but jf_ has already changed,
      // so the next segment propagates in the branch's field.
      if (!split) continue;
    }
    // Cavity start.
    int c = -1;
    // Takes the first cavity that starts at this segment. Record 0 is searched too, but a match
    // there opens nothing, since c must be at least 1.
    for (int j = 0; j <= s_.mnca && s_.ca.holds(j); ++j) {
      if (s_.ca(j).irs == kseg) {
        c = j;
        break;
      }
    }
    bool opened = false;
    if (c >= 1) {
      // Entry 0 of lnc stands for "no cavity open", so a table of 4 entries holds 3 nested
      // cavities.
      if (x_.inc + 1 < static_cast<int>(x_.lnc.size())) {
        ++x_.inc;
        const int ix1 = free_slot();
        top() = {c, ix1, 0};
        take(ix1, kseg);
        opened = true;
        x_.entered.push_back(c);
        // The impinging field is kept because the surface lines turn the current field into the
        // one that enters the cavity; cavity_exit needs the original for the beam that leaves at
        // the entrance.
        const VqField to = x_.psi_x(ix1), from = x_.psi(jf_);
        row(x_, kseg, x_.ind() + to.text() + "=" + from.text(),
            "! save field impinging on cav. " + vq_int(c) + " entrance surface", vq_save_column, {&to, &from});
      } else {
        left_out(x_, kseg, "no room for cavity " + vq_int(c) + " inside the open ones");
      }
    }
    // Surface lines.
    rt_surf(x_, x_.psi(jf_), kseg, es, sn->act.al);
    // Cavity loop.
    if (opened) cavity_loop(kseg, kn);
  }
}

// Looks for the first pending record whose second beam is k. irs[1] is set to 0 once a record is
// written, so it is not found twice. A false result makes run skip the split and surface steps for
// k, because ordinary has written the surface lines itself.
bool Walk::interference(int k, int es) {
  int ipi = -1;
  for (int p = s_.in.lbound(); s_.in.exists() && p <= s_.in.ubound(); ++p) {
    if (s_.in(p).irs[1] == k) {
      ipi = p;
      break;
    }
  }
  if (ipi < 1 || s_.in(ipi).irs[1] < 1) return true;
  const int cav = icv();
  // Only the innermost open cavity can be closed here, which keeps the written loops properly
  // nested.
  if (x_.inc >= 1 && s_.ca.holds(cav) && s_.ca(cav).isf == es) {
    cavity_exit(k, ipi);
    return true;
  }
  // The other beam's field comes later in the walk (the trace resumed a branch into an
  // interference its first segment registered afterwards): the pair is left out, and the
  // walk goes on in the field it has.
  const int first = s_.in(ipi).irs[0];
  if (field_at(first) == 0) {
    left_out(x_, k, "interference with rs" + vq_int(first) + ", which has no field here");
    if (x_.warn)
      lq_msg(1, "Interference of ray segments " + vq_int(first) + " and " + vq_int(k) +
                    " left out: no field of segment " + vq_int(first) + " at that point!");
    return true;
  }
  ordinary(k, ipi);
  return false;
}

// Ends the loop, then combines the saved impinging field, by the record's action, with the
// circulating field, by the opposite one, into the current field. The indent goes back first so
// that "end do" lines up with its "do".
void Walk::cavity_exit(int k, int ipi) {
  pending_interference& rec = s_.in(ipi);
  const int first = rec.irs[0];
  const int si = end_surface(first);
  const char a = rec.act.al;
  const VqOpenCavity open = top();
  x_.indent -= 2;
  x_.out->line(vq_commented(x_.ind() + "end do", "! end loop over cavity " + vq_int(open.cav), vq_call_column));
  const VqField imp = x_.psi_x(open.ix1), cur = x_.psi(jf_);
  rt_surf(x_, imp, first, si, a);
  rt_surf(x_, cur, k, si, flipped(a));
  row(x_, k, x_.ind() + "call vq_interfere(" + imp.text() + "," + cur.text() + "," + cur.text() + mode(open.cav, 'd') + ")",
      "! interference...", vq_call_column, {&imp, &cur});
  x_.out->line(vq_note("! ...of rs" + vq_int(first) + "r with rs" + vq_int(k) + "t"));
  // Both slots of the closed cavity are free again.
  release(open.ix1);
  release(open.ix2);
  top() = {};
  --x_.inc;
  // The outgoing beam is entered under the first segment, so that a segment which continues from
  // that one finds it through field_at.
  stand(jf_, first);
  rec.irs[1] = 0;
  ++jf_;
}

// Two beams meeting at a surface give two outputs. The first is formed in p1 from the regular
// fields, the second in p2 from the auxiliary copies, since the first pair of surface lines has
// already changed p1 and p2. When no slot is free the copies and the second output become
// comments, and the first output is still written.
void Walk::ordinary(int k, int ipi) {
  pending_interference& rec = s_.in(ipi);
  const int first = rec.irs[0];
  const int si = end_surface(first);
  const char a = rec.act.al;
  const int f1 = field_at(first), f2 = field_at(k);
  const int ix1 = free_slot();
  // Must come before the second free_slot, which would otherwise return the same slot.
  take(ix1, first);
  const int ix2 = free_slot();
  take(ix2, k);
  const VqField x1 = x_.psi_x(ix1), x2 = x_.psi_x(ix2), p1 = x_.psi(f1), p2 = x_.psi(f2);
  const std::string lb = label(si);
  row(x_, k, x_.ind() + x1.text() + "=" + p1.text(), "! save first field interfering at " + lb, vq_save_column, {&x1, &p1});
  row(x_, k, x_.ind() + x2.text() + "=" + p2.text(), "! save second field interfering at " + lb, vq_save_column,
      {&x2, &p2});
  rt_surf(x_, p1, first, si, a);
  rt_surf(x_, p2, k, si, flipped(a));
  row(x_, k, x_.ind() + "call vq_interfere(" + p1.text() + "," + p2.text() + "," + p1.text() + ")", "! interference...",
      vq_call_column, {&p1, &p2});
  x_.out->line(vq_note("! ...of rs" + vq_int(first) + "t with rs" + vq_int(k) + "r"));
  rec.irs[1] = 0;
  // The second output is described by the record right after the first; without one, only the
  // first output is written.
  if (ipi + 1 <= x_.npin && s_.in.holds(ipi + 1)) {
    pending_interference& port = s_.in(ipi + 1);
    const char b = port.act.al;
    rt_surf(x_, x1, port.irs[0], si, b);
    rt_surf(x_, x2, port.irs[1], si, flipped(b));
    row(x_, k, x_.ind() + "call vq_interfere(" + x1.text() + "," + x2.text() + "," + p2.text() + ")",
        "! interference...", vq_call_column, {&x1, &x2, &p2});
    x_.out->line(vq_note("! ...of rs" + vq_int(port.irs[0]) + "r with rs" + vq_int(port.irs[1]) + "t"));
    port.irs[1] = 0;
    // The second output goes under the first beam's segment. Say segment 4 stands in psi(2) and
    // segment 9 in psi(1): both fields are now listed under 4, the next segment takes over psi(2),
    // and a later branch from 4 finds psi(1).
    if (p1.ok()) stand(f2, x_.lrf[static_cast<std::size_t>(f1)]);
  }
  release(ix1);
  release(ix2);
  jf_ = f1;
}

// Runs after the entrance's surface lines, so the current field is the one that has entered. That
// is saved, the current field is set up anew as the circulating one, and the "do" is left open:
// the lines of the following segments fall inside the loop until cavity_exit or write_beam_path
// ends it.
void Walk::cavity_loop(int kseg, int kn) {
  const int c = icv();
  const int ix2 = free_slot();
  take(ix2, kn);
  top().ix2 = ix2;
  const VqField to = x_.psi_x(ix2), cur = x_.psi(jf_);
  const std::string n = vq_int(c);
  // The counter, the loop variable and the column of the build-up go by the program's own
  // number of the cavity, the comments by the layout's.
  const std::string j = vq_int(x_.cavity_number(c));
  row(x_, kseg, x_.ind() + to.text() + "=" + cur.text(), "! save field entering cavity " + n, vq_save_column, {&to, &cur});
  const int cp = seg(kn) ? seg(kn)->cp : 0;
  row(x_, kseg, x_.ind() + "call vq_setup(" + cur.text() + "," + vq_real(medium_index(cp)) + ")",
      "! initialize field circulating in cav. " + n, vq_call_column, {&cur});
  x_.out->line(vq_commented(x_.ind() + "do irt" + j + "=1,nrt(" + j + ")", "! loop over cavity " + n, vq_call_column));
  x_.indent += 2;
  // The pending interference registered at the entrance, not yet written.
  int ipc = -1;
  for (int p = s_.in.lbound(); s_.in.exists() && p <= s_.in.ubound(); ++p) {
    if (s_.in(p).irs[0] == kseg && s_.in(p).irs[1] >= 1) {
      ipc = p;
      break;
    }
  }
  if (ipc >= 0) {
    // The record is only read here; its irs[1] has to stay set, because cavity_exit is reached by
    // finding it at the closing segment.
    const pending_interference& rec = s_.in(ipc);
    rt_surf(x_, cur, rec.irs[1], end_surface(rec.irs[0]), rec.act.al);
  } else {
    left_out(x_, kseg, "no pending interference at the entrance of cavity " + n);
  }
  // On each round the saved entering field is added to the circulating field after its action at
  // the entrance, and the result goes on circulating.
  row(x_, kseg, x_.ind() + "call vq_interfere(" + to.text() + "," + cur.text() + "," + cur.text() + mode(c, 'c') + ")",
      "! interference...", vq_call_column, {&to, &cur});
  if (ipc >= 0) x_.out->line(vq_note("! ...of rs" + vq_int(s_.in(ipc).irs[1]) + "r with rs" + vq_int(kseg) + "t"));
  row(x_, kseg,
      x_.plot_line("pwc(:,irt" + j + "," + j + ")=(/real(irt" + j + "),vq_power(" + cur.text() + ")/)"),
      "! build up of power", vq_call_column, {&cur});
}

}  // namespace

void write_beam_path(VqExport& x) {
  Walk(x).run();
  // A loop the exported segments do not close (rs2 inside a cavity, or a cavity whose
  // interference an earlier export consumed) ends here, so that the program stays whole.
  x.open_at_end = x.inc;
  // Closes from the innermost loop outwards, taking two columns off the indent for each.
  // open_at_end has to be set before this, as inc ends at 0.
  for (; x.inc >= 1; --x.inc) {
    x.indent -= 2;
    x.out->line(x.ind() + "! cavity " + vq_int(x.lnc[static_cast<std::size_t>(x.inc)].cav) +
                " not closed by segment " + vq_int(x.rs2));
    x.out->line(vq_commented(x.ind() + "end do", "! end loop over cavity " + vq_int(x.lnc[static_cast<std::size_t>(x.inc)].cav),
                             vq_call_column));
  }
}

// Writes the surface's setup and then the transmission or reflection that uses it, acting on
// `field` in place. The setup goes into the single variable `surf`, so the two calls must stay
// together.
void rt_surf(VqExport& x, const VqField& field, int k, int s, char a) {
  const auto& st = store_state();
  if (!field.ok()) {
    left_out(x, k, field.why);
    return;
  }
  if (!st.rs.holds(k) || !st.sf.holds(s)) {
    left_out(x, k, "no surface at its end");
    return;
  }
  const ray_segment& r = st.rs(k);
  const surface& f = st.sf(s);
  char side = 'f';
  // n1 is the index in front of the surface and n2 the one behind it. For glass of 1.45 in air, a
  // beam from the front has n1 = 1 from its own segment and n2 = 1.45 from the surface's
  // component. A beam inside that component meets the back: n2 is its own index, and n1 comes from
  // the child segment made by action `a`. Where no such child is in range, or the component's
  // medium is negative, both stay equal.
  double n1 = medium_index(r.cp), n2 = n1;
  if (r.cp == f.cp) {
    side = 'b';
    for (int j = k + 1; j <= x.rs2 && st.rs.holds(j); ++j) {
      if (st.rs(j).ip == k && st.rs(j).act.al == a) {
        n1 = medium_index(st.rs(j).cp);
        break;
      }
    }
  } else if (!(st.cp.holds(f.cp) && st.cp(f.cp).med < 0)) {
    n2 = medium_index(f.cp);
  }
  // The two curvatures are passed as their mean and half their difference: 0.5 and 0.3 give c =
  // 0.4 and c - f.c[1] = 0.1.
  const double c = (f.c[0] + f.c[1]) / 2;
  const double ti = vq_tilt(f.c[0], r.rd, r.ag, f.ag, x.tilt_limit);
  const std::string lb = label(s);
  std::string first = x.ind() + "call su_surf('" + std::string(1, a) + side + "'," + vq_real(c) + "," +
                      vq_real(std::norm(f.ra)) + "," + vq_real(std::norm(f.ta)) + "," + vq_real(n1) + ",  &";
  // The closing "&" continues the Fortran statement, so no other line may come between this record
  // and the next.
  x.out->raw(qvutil::trim_right(first));
  x.out->line(vq_commented(x.ind() + std::string(13, ' ') + vq_real(n2) + "," + vq_real(f.rd) + "," + vq_real(ti) + "," +
                               vq_real(c - f.c[1]) + ")",
                           "! setup " + lb, vq_call_column));
  const complex coef = a == 't' ? f.ta : f.ra;
  // An amplitude coefficient of i gives a phase of pi/2; with x.phase other than 1 the phase is
  // written as 0.
  const double ph = x.phase == 1 ? std::atan2(coef.imag(), coef.real()) : 0.0;
  const std::string tail = "(" + field.text() + ",surf,'" + std::string(1, side) + "'," + vq_real(ph) + ")";
  if (a == 't')
    x.out->line(vq_commented(x.ind() + "call vq_transmit" + tail, "! transmit rs" + vq_int(k) + " through " + lb,
                             vq_call_column));
  else
    x.out->line(vq_commented(x.ind() + "call vq_reflect" + tail, "! reflect rs" + vq_int(k) + " at " + lb,
                             vq_call_column));
}

}  // namespace lucetra::detail
