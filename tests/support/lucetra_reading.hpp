// A reading of component data built by hand, for tests of the surface side of the
// reader: surface lines are parsed, opened and their values stored as the reader's
// line flow does, then completed with complete_surface; close() ends the reading's
// open component. Tests run in a layout run (lq_init first) of a fresh process. With
// avoid_fatal, lines that would end the process are passed over or made harmless, so
// that a robustness pass can feed it any text.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "lucetra/detail/state.hpp"
#include "lucetra/lucetra.hpp"
#include "lucetra/reader/detail/line.hpp"
#include "lucetra/reader/detail/location.hpp"
#include "lucetra/reader/detail/opening.hpp"
#include "lucetra/reader/detail/surfaces.hpp"
#include "lucetra/reader/detail/values.hpp"
#include "qvplot/qvplot.hpp"

namespace test_support {

class TestReading {
 public:
  TestReading() {
    auto& s = lucetra::detail::store_state();
    r_.description = lucetra::detail::array_description("'test'");
    r_.first_surface = s.ns + 1;
    r_.links.reserve(8);
    r_.closing_action = s.cosa;
    r_.length_factor = 1.0;
    r_.angle_factor = s.c2r;
    // A reading that finds a layout frame defines the interior colour once.
    if (s.nfrm >= 1 && s.icc_ == 2147483647) s.icc_ = qvplot::set_color(s.rgb_d);
    r_.icc = s.icc_;
    lucetra::detail::reader_state().loir = 0;
    lucetra::detail::reader_state().reading = &r_;
  }
  ~TestReading() {
    lucetra::detail::reader_state().reading = nullptr;
    lucetra::detail::reader_state().loir = -1;
  }
  TestReading(const TestReading&) = delete;
  TestReading& operator=(const TestReading&) = delete;

  lucetra::detail::Reading& reading() { return r_; }
  bool avoid_fatal = false;

  // One line of component data: surface lines are read and completed; b, i, I, o and x
  // lines only complete the open component; comments are passed over. False for a line
  // that was not read as a surface line.
  bool line(std::string_view text) {
    namespace d = lucetra::detail;
    ++r_.line_number;
    d::parse_line(text, r_.line);
    const d::ParsedLine& l = r_.line;
    if (l.kind == d::LineKind::comment || l.fault.reason == d::LineFault::illegal_component_code) return false;
    r_.type = l.type;
    if (d::completes_component(r_.type)) lucetra::detail::close_component(r_);
    if (!d::is_surface_line(r_.type) || l.fault.reason != d::LineFault::none) return false;
    if (!open()) return false;
    read_values();
    if (avoid_fatal) keep_apex_ahead();
    lucetra::detail::complete_surface(r_, l.label());
    return true;
  }

  // The end of the reading: the warning about a one-surface d component, then its completion.
  void close() {
    if (r_.open.type == 'd' && r_.open.n == 1)
      lucetra::lq_msg(1, lucetra::detail::one_surface_message(r_.open.type, r_.component_location()));
    lucetra::detail::close_component(r_);
  }

 private:
  struct NoActions final : lucetra::detail::ActionLookup {
    std::optional<std::string> action(std::string_view) const override { return std::nullopt; }
  };

  // The line opener of surface lines.
  bool open() {
    namespace d = lucetra::detail;
    auto& s = d::store_state();
    auto& c = r_.open;
    if (r_.type == d::LineType::further) {
      if (c.type != 'c' && c.type != 'd' && c.type != 'h') {
        if (avoid_fatal) return false;
        lucetra::lq_fatal(d::primary_surface_missing_message(r_.location()));
        return false;
      }
      if (c.n > 1 && (c.type == 'd' || c.type == 'h')) {
        lucetra::lq_msg(2, d::too_many_surfaces_message(r_.location()));
        return false;
      }
      ++c.n;
    } else {
      if (c.type == 'd' && c.n == 1) lucetra::lq_msg(1, d::one_surface_message(c.type, r_.component_location()));
      d::close_component(r_);
      ++s.noc;
      if (!s.cp.holds(s.noc)) s.cp = lucetra::alloc_cp(s.cp);
      c.type = static_cast<char>(r_.type);
      c.n = 1;
      c.number = s.noc;
      c.line_number = r_.line_number;
      c.data_output_all = false;
      c.curvature_given = {3, 3};
    }
    ++s.ns;
    if (!s.sf.holds(s.ns)) s.sf = lucetra::alloc_sf(s.sf);
    if (r_.type != d::LineType::further) c.primary = s.ns;
    r_.surface = d::open_surface_line(r_.type, c.type, r_.line_colour);
    auto& f = s.sf(s.ns);
    f = lucetra::surface{};
    f.rd = r_.surface.rd;
    f.cp = s.noc;
    f.lc = r_.line_colour;
    r_.gratings.clear();
    return true;
  }

  void read_values() {
    namespace d = lucetra::detail;
    const d::NoNames names;
    const NoActions actions;
    const d::ExpressionContext ctx{names, {}};
    for (const d::ParsedParam& p : r_.line.params) {
      if (p.suffix) {
        const int need = d::store_state().ngd + p.index;
        if (!d::store_state().gd.holds(need)) d::store_state().gd = lucetra::alloc_gd(d::store_state().gd, need);
      }
      const d::ParamValue v = d::evaluate_param(r_.line, p, ctx, actions);
      if (v.fault != d::ValueFault::none) {
        if (avoid_fatal) continue;
        lucetra::lq_fatal(d::value_fault_message(r_.line, p, v, r_.location(), {}));
        return;
      }
      set_value(p, v);
    }
  }

  // A further surface whose apex would lie behind its primary's is placed at the primary's.
  void keep_apex_ahead() {
    namespace d = lucetra::detail;
    auto& l = r_.surface;
    const auto& c = r_.open;
    if (l.component_line) return;
    double dx = l.dx;
    if (d::given(l.x) || d::given(l.y)) {
      const double x = d::given(l.x) ? l.x : c.px, y = d::given(l.y) ? l.y : c.py;
      dx = c.pcos * (x - c.px) + c.psin * (y - c.py);
    } else if (l.dx == 0.0 && l.dy == 0.0 && (d::given(l.dm) || l.f[0] != 0.0 || l.f[1] != 0.0)) {
      dx = d::given(l.dm) ? l.dm : 0.0;
    }
    if (!(dx >= 0.0)) {
      l.x = l.y = l.dm = d::not_given;
      l.dx = 0.0;
    }
    // Focal lengths only on d components, and none so short that no lens can be built.
    const auto& s = d::store_state();
    const double rd1 = s.sf.holds(c.primary) ? s.sf(c.primary).rd : 0.0;
    const double reach = std::abs(dx) + (d::given(l.dm) ? std::abs(l.dm) : 0.0) + 2.0 * (std::abs(rd1) + std::abs(l.rd)) + 1.0;
    for (double& f : l.f)
      if (c.type != 'd' || (f > 0.0 && f < 10.0 * reach)) f = 0.0;
  }

  void set_reflectance(const lucetra::detail::ParsedParam& p, const lucetra::detail::ParamValue& v, char letter) {
    namespace d = lucetra::detail;
    auto& l = r_.surface;
    std::optional<double>& last = letter == 'r' ? r_.gratings.last_phase_r : r_.gratings.last_phase_t;
    std::optional<double> phase;
    if (v.phase) last = phase = *v.phase * r_.angle_factor;
    (letter == 'r' ? l.r : l.t) = v.real;
    if (phase) (letter == 'r' ? l.phase_r : l.phase_t) = *phase;
    if (!p.suffix) return;
    auto& s = d::store_state();
    const int rec = s.ngd + p.index;
    auto& list = letter == 'r' ? s.gd(rec).r : s.gd(rec).t;
    if (!list.allocated() || p.order < list.lbound() || p.order > list.ubound()) {
      const int lb = list.allocated() ? std::min(list.lbound(), p.order) : p.order;
      const int ub = list.allocated() ? std::max(list.ubound(), p.order) : p.order;
      list = qvutil::alloc_cv(list, ub, lb, lucetra::complex{});
    }
    const std::optional<double> used = phase ? phase : last;
    list(p.order) = lucetra::complex(v.real, used ? *used : d::not_given);
    r_.gratings.keys[static_cast<std::size_t>(p.index)].push_back({letter, p.order});
    r_.gratings.highest_index = std::max(r_.gratings.highest_index, p.index);
    r_.gratings.current_record = rec;
  }

  void set_value(const lucetra::detail::ParsedParam& p, const lucetra::detail::ParamValue& v) {
    namespace d = lucetra::detail;
    using K = d::SurfaceKey;
    auto& l = r_.surface;
    const double lf = r_.length_factor, af = r_.angle_factor, x = v.real;
    switch (static_cast<K>(p.key)) {
      case K::ac:
        if (v.illegal_action_character != 0) {
          const bool absorbs = d::rtrim(l.ac).empty();
          lucetra::lq_msg(2, d::illegal_action_message(v.illegal_action_character, r_.location(), absorbs));
          if (absorbs) l.ac.assign(1, 'a');
        } else if (v.text_read) {
          l.ac = lucetra::fixed_text(v.text, d::action_text_length);
        }
        break;
      case K::x: l.x = x * lf; break;
      case K::y: l.y = x * lf; break;
      case K::rd: l.rd = x * lf; break;
      case K::ag: l.ag = x * af; break;
      case K::c: l.c[0] = l.c[1] = x / lf; break;
      case K::m: l.m = v.integer + r_.medium_offset; break;
      case K::r: set_reflectance(p, v, 'r'); break;
      case K::t: set_reflectance(p, v, 't'); break;
      case K::rc: l.c[0] = l.c[1] = 1.0 / (x * lf); break;
      case K::ct: l.c[0] = x / lf; break;
      case K::cs: l.c[1] = x / lf; break;
      case K::rct: l.c[0] = 1.0 / (x * lf); break;
      case K::rcs: l.c[1] = 1.0 / (x * lf); break;
      case K::gf: l.gf = x; break;
      case K::icc: l.icc = v.integer; break;
      case K::sc: l.sc = v.integer; break;
      case K::f: l.f[0] = l.f[1] = x * lf; break;
      case K::ft: l.f[0] = x * lf; break;
      case K::fs: l.f[1] = x * lf; break;
      case K::vp: l.vp = x * lf; break;
      case K::dx: l.dx = x * lf; break;
      case K::dy: l.dy = x * lf; break;
      case K::dm: l.dm = x * lf; break;
      case K::da: l.da = x * af; break;
      case K::pp: l.pp = v.integer; break;
      case K::dtu: l.dtu = x; break;
      case K::mct: l.mct = v.integer; break;
      case K::nic: l.nic = v.integer; break;
    }
  }

  lucetra::detail::Reading r_;
};

}  // namespace test_support
