// The walk of a FINESSE export along the exported segments: spaces between surfaces,
// components with named nodes, radius lines, and the cavity hooks at their points.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <set>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/export/detail/finesse.hpp"
#include "lucetra/export/detail/kat_cavities.hpp"
#include "lucetra/export/detail/kat_lines.hpp"
#include "lucetra/export/detail/segment_length.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

namespace {

constexpr double half_pi = std::numbers::pi / 2;
constexpr double grazing_cos = 0.17365;              // cosine of 80 degrees

int positive_mod(int a, int n) { return ((a % n) + n) % n; }

// floor(a / (pi/2)) modulo 4, 0 to 3; an angle that is not a number counts as 0.
int quadrant(double a) {
  if (!std::isfinite(a)) return 0;
  const double q = std::fmod(std::floor(a / half_pi), 4.0);
  return positive_mod(static_cast<int>(q), 4);
}
// The side by which a segment arrives at a surface, and by which one leaves its start surface.
int arrival_side(double a) { return positive_mod(-quadrant(a), 4) + 1; }
int leaving_side(double a) { return positive_mod(2 - quadrant(a), 4) + 1; }

// Arcsine of a value that rounding may have carried just past 1.
double safe_asin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

bool holds_only(std::string_view text, std::string_view set) {
  return text.find_first_not_of(set) == std::string_view::npos;
}
bool holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// The port of a component for a side: the side itself when the component was first reached
// from side 1 or 2, else the side moved by two.
int row_port(const KatComponent& row, int side) { return row.kind > 0 ? side : positive_mod(side + 1, 4) + 1; }

class Walk {
 public:
  Walk(const KatRange& range, KatFile& out)
      : s_(store_state()), irn_(trace_stores().irn), range_(range), out_(out) {}

  WalkEnd run();

 private:
  const ray_segment* seg(int i) const { return s_.rs.holds(i) ? &s_.rs(i) : nullptr; }
  const surface* surf(int i) const { return s_.sf.holds(i) ? &s_.sf(i) : nullptr; }
  // The segment after m in the store, when one was traced.
  const ray_segment* next(int m) const { return m + 1 <= irn_ ? seg(m + 1) : nullptr; }
  bool next_is_child(int m) const {
    const ray_segment* n = next(m);
    return n && n->ip == m;
  }
  char next_letter(int m) const {
    const ray_segment* n = next(m);
    return n ? n->act.al : ' ';
  }
  // Length of the stretch from the end of p to the end of m, with the "v" distance of m's end surface.
  double length(const ray_segment& m, const ray_segment& p, const surface& end) const {
    return segment_length(m.x2 - p.x2, m.y2 - p.y2, end.vp) + tolerance;
  }
  double refractive_index(const ray_segment& m) const {
    const int med = s_.cp.holds(m.cp) ? s_.cp(m.cp).med : 0;
    return detail::refractive_index(s_, med);
  }
  std::optional<int> cavity_at(int m) const {
    for (int j = 1; j <= s_.mnca && s_.ca.holds(j); ++j)
      if (s_.ca(j).ib == range_.ib && s_.ca(j).irs == m) return j;
    return std::nullopt;
  }
  int rows_of(int sf) const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [sf](const KatComponent& r) { return r.sf == sf; }));
  }

  // How a cut chain goes on: from a free port, back along a space already written (the
  // segment is in the model then), or not at all.
  enum class PickUp { taken, along_space, lost };
  PickUp pick_up(int m);
  std::optional<PickUp> pick_up_at_own_row(int m, int p);
  // Segment m ends on a surface but has no line of its own, nor a space that spans it.
  void not_in_file(int m) {
    const ray_segment* sm = seg(m);
    if (sm && sm->s2 > 0) missing_.push_back(m);
  }
  // The surface a segment starts on (that of its parent's end), 0 when there is none.
  int start_surface(int m) const {
    const ray_segment* sm = seg(m);
    const ray_segment* p = sm ? seg(sm->ip) : nullptr;
    return p ? p->s2 : 0;
  }
  // The segments across transparent surfaces that no space line has spanned yet are lost
  // when the chain is cut before one is written.
  void drop_open_stretch() {
    for (int m : spanned_) not_in_file(m);
    spanned_.clear();
  }
  void warn_missing();
  bool handle(int m);                    // false: the walk stops at a grating
  void new_component(int m, const surface& sf, int side, int port, bool splitter, const std::string& key,
                     bool counts_as_dump, double cos_a);
  void write_space(int m, const std::string& to, const surface& end);

  StoreState& s_;
  const int irn_;
  const KatRange range_;
  KatFile& out_;
  std::vector<KatComponent> rows_;       // components in the order written
  KatCavities cav_;
  // Per row: the port its creating segment arrived by (1 or 2, in the row's own numbering),
  // and whether it is a dump, which light never leaves.
  struct RowSide {
    int arrival = 1;
    bool dump = false;
  };
  std::vector<RowSide> sides_;
  std::set<std::string> spaced_;         // nodes that have their space line
  std::vector<int> spanned_;             // transparent ends the current stretch passes, no space yet
  std::vector<int> missing_;             // segments in range that no line of the file holds
  std::set<std::pair<int, int>> joined_; // start and end surfaces of the space lines, both ways

  std::string node_;                     // current node; empty: the chain is cut
  int p_ = 0;                            // parent of the current stretch
  int s0_ = 0;                           // start surface of the current stretch
  int leave_ = 0;                        // leaving port; 0: none yet
};

// A cut chain is picked up again at a free port of a component of its start surface.
Walk::PickUp Walk::pick_up(int m) {
  const ray_segment& sm = *seg(m);
  p_ = sm.ip;
  const ray_segment* p = seg(p_);
  if (!p) return PickUp::lost;
  s0_ = p->s2;
  const surface* start = surf(s0_);
  const surface* end = surf(sm.s2);
  if (s0_ < 0 || !start || !end) return PickUp::lost;
  if (const std::optional<PickUp> own = pick_up_at_own_row(m, p_)) return *own;
  const double d = length(sm, *p, *end);
  const double a = safe_asin(start->c[0] * p->rd) + sm.ag - start->ag;
  const int side = leaving_side(a);
  const bool splitter_only = 0.1 * sm.w2[0] / d < std::abs(std::sin(a));
  int j = 0;
  for (auto& row : rows_) {
    if (row.sf != s0_) continue;
    const std::string key = component_key(s0_, j++);
    const int port = row_port(row, side);
    std::string node;
    if (splitter_only) {
      if (std::abs(row.kind) != 4) continue;
      node = node_name(key, splitter_letter(port));
    } else {
      if (std::abs(row.kind) != 2 || row.seg != p_) continue;
      node = node_name(key, mirror_letter((port + 1) / 2));
    }
    if (row.used[static_cast<std::size_t>(port - 1)] || spaced_.count(node)) continue;
    row.used[static_cast<std::size_t>(port - 1)] = true;
    leave_ = port;
    node_ = node;
    return PickUp::taken;
  }
  return PickUp::lost;
}

// A branch that leaves the component its parent created, by a reflection or a transmission,
// leaves by the port that component's line gave that action: a splitter's exit port (the
// arrival port + 2 for "t", 3 - the arrival port for "r"), a mirror's back node for "t" and
// its front node for "r". It leaves only from a node that has no space line yet; from one
// that has, it runs back along that space and writes nothing. None: no such row, or another
// action letter, and the pick-up goes by the leaving angle.
std::optional<Walk::PickUp> Walk::pick_up_at_own_row(int m, int p) {
  const char act = seg(m)->act.al;
  if (act != 'r' && act != 't') return std::nullopt;
  int j = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    KatComponent& row = rows_[i];
    if (row.sf != s0_) continue;
    const int reuse = j++;
    if (row.seg != p) continue;
    if (sides_[i].dump) return PickUp::lost;
    const std::string key = component_key(s0_, reuse);
    const int in = sides_[i].arrival;
    const bool splitter = std::abs(row.kind) == 4;
    const int port = splitter ? (act == 't' ? in + 2 : 3 - in) : (act == 't' ? 3 : 1);
    const std::string node =
        node_name(key, splitter ? splitter_letter(port) : mirror_letter((port + 1) / 2));
    if (spaced_.count(node)) return PickUp::along_space;
    // The node decides, not the port's flag: a mirror line marks its back ports as taken
    // before the branch behind it is picked up.
    row.used[static_cast<std::size_t>(port - 1)] = true;
    leave_ = port;
    node_ = node;
    return PickUp::taken;
  }
  return std::nullopt;
}

void Walk::write_space(int m, const std::string& to, const surface& end) {
  cav_leaving_recorded_port(cav_, s0_, leave_);
  const ray_segment& sm = *seg(m);
  const ray_segment& p = *seg(p_);
  const surface* start = surf(s0_);
  const std::string code = space_line(m, kat_real(s_.unit_ * length(sm, p, end)), kat_index(refractive_index(sm)),
                                      node_, to);
  out_.line(with_comment(code, space_comment(start ? std::string_view(start->nm) : std::string_view(), end.nm,
                                             sm.s2 >= 0)));
  spaced_.insert(node_);
  spaced_.insert(to);
  spanned_.clear();
  joined_.insert({s0_, sm.s2});
  joined_.insert({sm.s2, s0_});
}

bool Walk::handle(int m) {
  const ray_segment& sm = *seg(m);
  const int s = sm.s2;
  const surface* end = surf(s);
  const ray_segment* p = seg(p_);
  if (!end || !p) {
    drop_open_stretch();
    not_in_file(m);
    node_.clear();
    return true;
  }
  const std::string_view ac = qvutil::trim_right(end->ac);
  // Transparent surfaces leave the stretch open, so the next space spans this one too.
  const bool transparent = holds_only(ac, "hin ");
  if (transparent && sm.cp >= 0) {
    spanned_.push_back(m);
    return true;
  }
  const bool counts_as_dump = transparent;  // a transparent surface met from the input medium ends there

  if (end->igr > 0) {
    lq_msg(2, "Currently grating surfaces cannot yet be dealt with correctly by LQ_FINESSE!\\\\(Surface " + num(s) +
                  " '" + without_controls(qvutil::trim_right(end->nm.substr(std::min<std::size_t>(2, end->nm.size()))),
                                          std::nullopt) +
                  "'.)  Creation of FINESSE file skipped.");
    return false;
  }

  const double d = length(sm, *p, *end);
  const double a = safe_asin(end->c[0] * sm.rd) + sm.ag - end->ag;
  const int side = arrival_side(a);
  const double sin_a = std::abs(std::sin(a));
  bool splitter = false;
  if (sm.w1[0] / d < sin_a) {
    splitter = !holds_only(ac, "hind ");
  } else if (next_letter(m) == 'r' && next_is_child(m)) {
    // At normal incidence a reflection that does not return to the start surface splits.
    for (int k = m + 1; k <= range_.rs2; ++k) {
      const ray_segment* sk = seg(k);
      const surface* ek = sk ? surf(sk->s2) : nullptr;
      if (!ek || holds_only(qvutil::trim_right(ek->ac), "hin ")) continue;
      splitter = sk->s2 != s0_;
      break;
    }
  }

  // A known component: a row of this surface hit within a beam radius, on a free port.
  int visited = 0;
  KatComponent* known = nullptr;
  int port = 0;
  char letter = ' ';
  for (auto& row : rows_) {
    if (row.sf != s) continue;
    const ray_segment* c = seg(row.seg);
    const int before = visited++;
    if (!c || !(std::abs(sm.rd - c->rd) < std::min(sm.w2[0], c->w2[0]))) continue;
    const int pt = row_port(row, side);
    const char l = splitter ? splitter_letter(pt) : mirror_letter((pt + 1) / 2);
    // A port is free while its flag is clear and its node has no space line.
    if (row.used[static_cast<std::size_t>(pt - 1)] || spaced_.count(node_name(component_key(s, before), l))) continue;
    known = &row;
    port = pt;
    letter = l;
    visited = before;
    break;
  }
  if (!known) {
    port = splitter ? positive_mod(side - 1, 2) + 1 : 1;
    letter = splitter ? splitter_letter(port) : 'f';
    visited = rows_of(s);
  }
  const std::string key = component_key(s, visited);

  const double cos_a = std::cos(a);
  if (std::abs(cos_a) < grazing_cos)
    lq_msg(1, "Incidence angle on surface " + key + " (" +
                  without_controls(qvutil::trim_right(end->nm), std::nullopt) + ") > 80 deg!");

  const std::string arrival = node_name(key, letter);
  write_space(m, arrival, *end);
  if (known) {
    cav_return_to_known_port(cav_, s, port);
    known->used[static_cast<std::size_t>(port - 1)] = true;
    node_.clear();
    return true;
  }
  node_ = arrival;
  new_component(m, *end, side, port, splitter, key, counts_as_dump, cos_a);
  return true;
}

// A component met for the first time: its row and ports, and its lines.
void Walk::new_component(int m, const surface& sf, int side, int port, bool splitter, const std::string& key,
                         bool counts_as_dump, double cos_a) {
  const int s = seg(m)->s2;
  rows_.push_back({s, 0, m, {}});
  const std::string_view ac = qvutil::trim_right(sf.ac);
  const bool has_r = !counts_as_dump && holds(ac, 'r');
  const bool has_t = !counts_as_dump && holds(ac, 't');
  sides_.push_back({port, !has_r && !has_t});
  const std::size_t row = rows_.size() - 1;
  auto used = [&](std::initializer_list<int> ports) {
    for (int q : ports) rows_[row].used[static_cast<std::size_t>(q - 1)] = true;
  };
  used({port});
  const auto radius = [&](double c) { return std::abs(c) > flat_curvature ? -s_.unit_ / c : 0.0; };
  double rcx = radius(sf.c[0]), rcy = radius(sf.c[1]);
  if (side > 2) rcx = -rcx, rcy = -rcy;
  p_ = m;
  s0_ = s;
  const std::string name = component_name(key);
  const std::string comment = component_comment(sf.nm, s >= 0);

  if (!has_r && !has_t) {
    rows_[row].kind = 2;
    out_.line(with_comment(dump_line(name, node_), comment));
    used({1, 2, 3, 4});
    node_.clear();
    cav_dump(cav_);
    return;
  }
  const std::optional<int> cavity = cavity_at(m);
  rows_[row].kind = (splitter ? 4 : 2) * (side > 2 ? -1 : 1);
  const std::string r = kat_real(std::norm(sf.ra));
  const std::string t = kat_real(std::norm(sf.ta));
  bool cut = false;
  std::string code;
  if (!splitter) {
    const std::string phase = cavity ? kat_real(s_.ca(*cavity).dtu * 180) : "0";
    const std::string first = node_;
    if (!has_t) {
      code = mirror_line(name, r, t, phase, first, "dump");
      used({1, 2, 3, 4});
      cav_reflecting_mirror(cav_, name, node_);
      cut = true;
    } else {
      port = port % 2 + 1;
      code = mirror_line(name, r, t, phase, first, node_name(key, 'b'));
      used({3, 4});
      cav_transmitting_mirror(cav_, has_r, name, node_);
      if (next_letter(m) == 'r') {
        cav_reflection_at_transmitting_mirror(cav_, name, node_);
        cut = true;
      } else {
        used({port});
        node_ = node_name(key, mirror_letter(port));
        cav_start_at_mirror(cav_, cavity, name, node_);
      }
    }
  } else {
    const int exit = next_letter(m) == 't' ? port + 2 : 3 - port;
    node_ = node_name(key, splitter_letter(exit));
    if (next_is_child(m)) used({exit});
    if (auto partner = cav_splitter_start(cav_, cavity, s, name, node_, key, exit)) leave_ = *partner;
    const std::string angle = kat_real(std::acos(std::min(1.0, std::abs(cos_a))) / qvutil::degree);
    auto n = [&](int q) { return node_name(key, splitter_letter(q)); };
    if (!has_t) {
      code = splitter_line(name, r, t, angle, n(1), n(2), "dump", "dump");
      used({3, 4});
    } else if (!has_r) {
      if (exit == 3) {
        code = splitter_line(name, r, t, angle, n(1), "dump", n(3), "dump");
        used({2, 4});
      } else {
        code = splitter_line(name, r, t, angle, "dump", n(2), "dump", n(4));
        used({1, 3});
      }
    } else {
      code = splitter_line(name, r, t, angle, n(1), n(2), n(3), n(4));
      cav_splitting_splitter(cav_, cavity, s, exit);
    }
  }
  out_.line(with_comment(code, comment));
  if (rcx != 0 || rcy != 0) out_.line(radius_line(name, kat_real(rcx), kat_real(rcy)));
  if (cut || !next_is_child(m)) node_.clear();
}

// Segments that the file leaves out (step by step as the walk's rules say) are named, so
// that the model is known to be partial.
void Walk::warn_missing() {
  // A segment between two surfaces that a space joins runs along that space (the way back
  // in a cavity, say): the model holds it.
  std::erase_if(missing_, [this](int m) { return joined_.count({start_surface(m), seg(m)->s2}) > 0; });
  if (missing_.empty()) return;
  std::sort(missing_.begin(), missing_.end());
  constexpr std::size_t named = 5;
  std::string list;
  for (std::size_t i = 0; i < std::min(named, missing_.size()); ++i) list += (i > 0 ? ", " : "") + num(missing_[i]);
  if (missing_.size() > named) list += " (and " + num(static_cast<int>(missing_.size() - named)) + " more)";
  lq_msg(1, "Ray segments " + list + " in range are not in the FINESSE file!");
}

WalkEnd Walk::run() {
  rows_.clear();
  sides_.clear();
  spaced_.clear();
  spanned_.clear();
  missing_.clear();
  joined_.clear();
  cav_ = KatCavities{};
  const ray_segment* first = seg(range_.rs1);
  node_ = laser_node(first ? first->ip : 0);
  p_ = first ? first->ip : 0;
  s0_ = seg(p_) ? seg(p_)->s2 : 0;
  // Bounded by the segments traced (the range lies within the store).
  for (int m = range_.rs1; m <= range_.rs2; ++m) {
    const ray_segment* sm = seg(m);
    if (!sm) break;
    if (sm->s2 >= -4 && sm->s2 <= -1) {
      drop_open_stretch();
      node_.clear();
      continue;
    }
    if (node_.empty()) {
      const PickUp how = pick_up(m);
      if (how == PickUp::lost) not_in_file(m);
      if (how != PickUp::taken) continue;
    }
    if (!handle(m)) return WalkEnd::grating;
  }
  drop_open_stretch();
  warn_missing();
  KatCavityEnd end = cav_end(cav_);
  if (end.not_respected) lq_msg(1, "Cavity" + kat_int(*end.not_respected) + " not respected!");
  for (const auto& l : end.lines) out_.line(l);
  return WalkEnd::done;
}

}  // namespace

WalkEnd write_walk(const KatRange& range, KatFile& out) {
  // The walk's tables live for one export.
  return Walk(range, out).run();
}

}  // namespace lucetra::detail
