// The steps of one data line: the line opener (records and defaults of the
// line type), the parameters into the line's records, and the end of the line
// for beams, origins and includes.
#include <cmath>
#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/beam.hpp"
#include "lucetra/reader/detail/bound_names.hpp"
#include "lucetra/reader/detail/line_ends.hpp"
#include "lucetra/reader/detail/reading.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"
#include "lucetra/reader/detail/surfaces.hpp"
#include "lucetra/reader/detail/values.hpp"
#include "lucetra/store/messages.hpp"

namespace lucetra::detail {
namespace {

constexpr int tangential = 0, sagittal = 1;

// ------------------------------------------------------------------ line opener

// A store of input beams grows by doubling, so that many b lines cost no more
// than linear time.
void add_beam() {
  StoreState& s = store_state();
  ++s.nb;
  if (!s.bm.holds(s.nb)) {
    s.mnib = std::max(s.mnib, 1) * 2 - 1;  // alloc_bm adds the one more
    s.bm = alloc_bm(s.bm);
  }
  // The numbers of a fresh record; the end of the line sets the name in full.
  static constexpr input_beam_numbers fresh{};
  static_cast<input_beam_numbers&>(s.bm(s.nb)) = fresh;
}

// A d component closed with one surface: no lens is built, so its focal lengths are lost.
void warn_one_surface(const Reading& r) {
  if (r.open.type != 'd' || r.open.n != 1) return;
  lq_msg(1, one_surface_message(r.open.type, r.component_location()));
  if (r.surface.f[0] != 0.0 || r.surface.f[1] != 0.0)
    lq_msg(1, found_message("Focal length ignored: component has only one surface!", r.component_location()));
}

void add_component(Reading& r, LineType t) {
  warn_one_surface(r);
  close_component(r);
  StoreState& s = store_state();
  ++s.noc;
  if (!s.cp.holds(s.noc)) s.cp = alloc_cp(s.cp);
  OpenComponent& c = r.open;
  c.ended_by_line = false;
  c.closed_by_line = false;
  c.type = static_cast<char>(t);
  c.n = 1;
  c.number = s.noc;
  c.line_number = r.line_number;
  c.data_output_all = false;
  c.curvature_given = {3, 3};
}

void add_surface(Reading& r, LineType t) {
  StoreState& s = store_state();
  ++s.ns;
  if (!s.sf.holds(s.ns)) s.sf = alloc_sf(s.sf);
  if (t != LineType::further) r.open.primary = s.ns;
  // Focal lengths and the principal-plane reference hold through the component.
  const double focal[2] = {r.surface.f[0], r.surface.f[1]};
  const int pp = r.surface.pp;
  static const SurfaceLine defaults{};
  open_surface_line(r.surface, defaults, t, r.open.type, r.line_colour);
  if (t == LineType::further) {
    r.surface.f[0] = focal[0];
    r.surface.f[1] = focal[1];
    r.surface.pp = pp;
  }
  surface& f = s.sf(s.ns);
  // The numbers of a fresh record; of the texts only the frame letters: the end
  // of the line sets the action, name and label position in full.
  static constexpr surface_numbers fresh{};
  static_cast<surface_numbers&>(f) = fresh;
  f.fl.assign(surface::fl_len, ' ');
  f.rd = r.surface.rd;
  f.cp = s.noc;
  f.c = {not_given, not_given};
  f.lc = r.line_colour;
  f.vp = 0.0;
  r.gratings.clear();
  if (r.surface.coefficients_not_given && s.gd.holds(0)) {
    grating& g = s.gd(0);
    if (g.r.allocated() && g.r.lbound() <= 0 && g.r.ubound() >= 0) g.r(0) = complex(coefficient_not_given, 0.0);
    if (g.t.allocated() && g.t.lbound() <= 0 && g.t.ubound() >= 0) g.t(0) = complex(coefficient_not_given, 0.0);
  }
}

// Whether a binding table holds a key that begins with the prefix (sentinels included).
bool prefix_bound(const BindingTable& table, std::string_view prefix) {
  for (const bound_variable& b : table.entries)
    if (std::string_view(b.key).substr(0, prefix.size()) == prefix) return true;
  return false;
}

enum class Opening { read, skip, end };

// The line opener: the records and defaults of the line's type.
Opening open_line(Reading& r) {
  StoreState& s = store_state();
  switch (r.type) {
    case LineType::beam:
      add_beam();
      r.beam = BeamLine{};
      return Opening::read;
    case LineType::end: return Opening::end;
    case LineType::include:
    case LineType::include_p:
      reader_state().text = blanks(160);
      r.include = IncludeLine{};
      return Opening::read;
    case LineType::origin: r.origin = OriginLine{}; return Opening::read;
    case LineType::parameters: {
      const std::string_view prefix = std::string_view(r.prefix).substr(0, r.prefix_length);
      if (reader_state().rpic == 0 &&
          (prefix_bound(s.bound_r, prefix) || prefix_bound(s.bound_i, prefix) || prefix_bound(s.bound_a, prefix))) {
        parameter_line_end(r, false);
        return Opening::skip;
      }
      return Opening::read;
    }
    case LineType::settings:
      r.previous_rgb = r.rgb;
      r.settings_n = 1;
      return Opening::read;
    case LineType::further:
      if (r.open.type != 'c' && r.open.type != 'd' && r.open.type != 'h') {
        lq_fatal(primary_surface_missing_message(r.location()));
        return Opening::skip;
      }
      if (r.open.n > 1 && (r.open.type == 'd' || r.open.type == 'h')) {
        lq_msg(2, too_many_surfaces_message(r.location()));
        return Opening::skip;
      }
      if (r.open.ended_by_line) {
        // The literal transitions: the + line extends the component that the b, o, x or include line ended.
        lq_msg(1, found_message("Surface line after a non-surface line extends the last component!", r.location()));
        r.open.ended_by_line = false;
      }
      ++r.open.n;
      add_surface(r, r.type);
      return Opening::read;
    case LineType::component:
    case LineType::pair:
    case LineType::pair_h:
      add_component(r, r.type);
      add_surface(r, r.type);
      return Opening::read;
  }
  return Opening::skip;
}

// ------------------------------------------------------------------ parameters

// An order suffix: the grating store holds the records up to ngd + index.
void grow_gratings(Reading& r, const ParsedParam& p) {
  StoreState& s = store_state();
  if (p.index <= r.gratings.highest_index) return;
  const int need = s.ngd + p.index;
  if (!s.gd.holds(need)) s.gd = alloc_gd(s.gd, need);
}

void set_origin_value(Reading& r, OriginKey k, double v) {
  switch (k) {
    case OriginKey::xo: r.origin.xo = v * r.length_factor; break;
    case OriginKey::yo: r.origin.yo = v * r.length_factor; break;
    case OriginKey::ag: r.origin.ag = v * r.angle_factor; break;
    case OriginKey::xr: r.origin.xr = v * r.length_factor; break;
    case OriginKey::yr: r.origin.yr = v * r.length_factor; break;
  }
}

void set_include_value(Reading& r, IncludeKey k, const ParamValue& v) {
  switch (k) {
    case IncludeKey::nam: reader_state().text = fixed_text(v.text, 160); break;
    case IncludeKey::xo: r.include.xo = v.real * r.length_factor; break;
    case IncludeKey::yo: r.include.yo = v.real * r.length_factor; break;
    case IncludeKey::ag: r.include.ag = v.real * r.angle_factor; break;
    case IncludeKey::mag: r.include.mag = v.real * r.mag; break;
  }
}

// An r or t key with an order suffix: the pair (power, phase) into the
// coefficient list of its grating record, the key into the line's list.
void set_grating_value(Reading& r, const ParsedParam& p, char letter, double power, std::optional<double> phase) {
  StoreState& s = store_state();
  const int rec = s.ngd + p.index;
  grating& g = s.gd(rec);
  qvutil::ComplexVector& list = letter == 'r' ? g.r : g.t;
  if (!list.allocated() || p.order < list.lbound() || p.order > list.ubound()) {
    const int lb = list.allocated() ? std::min(list.lbound(), p.order) : p.order;
    const int ub = list.allocated() ? std::max(list.ubound(), p.order) : p.order;
    list = qvutil::alloc_cv(list, ub, lb, complex{});
  }
  list(p.order) = complex(power, phase ? *phase : not_given);
  r.gratings.keys[static_cast<std::size_t>(p.index)].push_back({letter, p.order});
  r.gratings.highest_index = std::max(r.gratings.highest_index, p.index);
  r.gratings.current_record = rec;
}

void set_reflectance(Reading& r, const ParsedParam& p, const ParamValue& v, char letter) {
  SurfaceLine& l = r.surface;
  std::optional<double>& last = letter == 'r' ? r.gratings.last_phase_r : r.gratings.last_phase_t;
  std::optional<double> phase;
  if (v.phase) {
    phase = *v.phase * r.angle_factor;
    last = phase;
  }
  if (letter == 'r') {
    l.r = v.real;
    if (phase) l.phase_r = *phase;
  } else {
    l.t = v.real;
    if (phase) l.phase_t = *phase;
  }
  if (p.suffix) set_grating_value(r, p, letter, v.real, phase ? phase : last);
}

void set_surface_value(Reading& r, const ParsedParam& p, const ParamValue& v) {
  SurfaceLine& l = r.surface;
  const double lf = r.length_factor, af = r.angle_factor;
  const double x = v.real;
  switch (static_cast<SurfaceKey>(p.key)) {
    case SurfaceKey::ac:
      // An action string with an illegal character keeps the line's earlier text; without
      // one the surface absorbs, and the error says so. The text is used without its
      // trailing blanks.
      if (v.illegal_action_character != 0) {
        const bool absorbs = rtrim(l.ac).empty();
        lq_msg(2, illegal_action_message(v.illegal_action_character, r.location(), absorbs));
        if (absorbs) l.ac.assign(1, 'a');
      } else if (v.text_read) {
        l.ac.assign(v.text, 0, action_text_length);
      }
      break;
    case SurfaceKey::x: l.x = x * lf; break;
    case SurfaceKey::y: l.y = x * lf; break;
    case SurfaceKey::rd: l.rd = x * lf; break;
    case SurfaceKey::ag: l.ag = x * af; break;
    case SurfaceKey::c: l.c[tangential] = l.c[sagittal] = x / lf; break;
    case SurfaceKey::m:
      l.m = v.integer + r.medium_offset;
      l.m_given = true;
      break;
    case SurfaceKey::r: set_reflectance(r, p, v, 'r'); break;
    case SurfaceKey::t: set_reflectance(r, p, v, 't'); break;
    case SurfaceKey::rc: l.c[tangential] = l.c[sagittal] = 1.0 / (x * lf); break;
    case SurfaceKey::ct: l.c[tangential] = x / lf; break;
    case SurfaceKey::cs: l.c[sagittal] = x / lf; break;
    case SurfaceKey::rct: l.c[tangential] = 1.0 / (x * lf); break;
    case SurfaceKey::rcs: l.c[sagittal] = 1.0 / (x * lf); break;
    case SurfaceKey::gf: l.gf = x; break;
    case SurfaceKey::icc: l.icc = v.integer; break;
    case SurfaceKey::sc: l.sc = v.integer; break;
    case SurfaceKey::f: l.f[tangential] = l.f[sagittal] = x * lf; break;
    case SurfaceKey::ft: l.f[tangential] = x * lf; break;
    case SurfaceKey::fs: l.f[sagittal] = x * lf; break;
    case SurfaceKey::vp: l.vp = x * lf; break;
    case SurfaceKey::dx: l.dx = x * lf; break;
    case SurfaceKey::dy: l.dy = x * lf; break;
    case SurfaceKey::dm: l.dm = x * lf; break;
    case SurfaceKey::da: l.da = x * af; break;
    case SurfaceKey::pp: l.pp = v.integer; break;
    case SurfaceKey::dtu: l.dtu = x; break;
    case SurfaceKey::mct: l.mct = v.integer; break;
    case SurfaceKey::nic: l.nic = v.integer; break;
  }
}

// A value into the records of the line's type.
void set_value(Reading& r, const ParsedParam& p, const ParamValue& v, const ReadingFactors& factors) {
  switch (r.type) {
    case LineType::beam: set_beam_value(r.beam, static_cast<BeamKey>(p.key), v.real, v.integer, factors); break;
    case LineType::origin: set_origin_value(r, static_cast<OriginKey>(p.key), v.real); break;
    case LineType::include:
    case LineType::include_p: set_include_value(r, static_cast<IncludeKey>(p.key), v); break;
    case LineType::component:
    case LineType::pair:
    case LineType::pair_h:
    case LineType::further: set_surface_value(r, p, v); break;
    default: break;  // x lines: their end reads the values from the parsed line
  }
}

// Reads the parameters of the line into its records through set(p, v); fatal
// faults end the process.
template <class SetValue>
void read_values(Reading& r, SetValue set) {
  const StoreState& s = store_state();
  const BoundNames names(s);
  const ExpressionContext ctx{names, std::string_view(r.prefix).substr(0, r.prefix_length), r.length_factor};
  const ParsedLine& l = r.line;
  ParamValue& v = r.value;
  for (const ParsedParam& p : l.params) {
    if (p.index_was_zero) lq_msg(2, index_zero_message(r.location()));
    if (p.suffix && is_surface_line(r.type)) grow_gratings(r, p);
    if (p.suffix && !is_surface_line(r.type)) {
      const int need = store_state().ngd + p.index;
      if (!store_state().gd.holds(need)) store_state().gd = alloc_gd(store_state().gd, need);
    }
    if (r.type == LineType::parameters) continue;  // bound as written at the end of the line
    evaluate_param(l, p, ctx, names, v);
    if (v.fault != ValueFault::none) {
      lq_fatal(value_fault_message(l, p, v, r.location(), ctx.prefix));
      return;
    }
    set(p, v);
  }
  if (l.fault.reason != LineFault::none) {
    if (l.fault.index_was_zero) lq_msg(2, index_zero_message(r.location()));
    const int kind = line_fault_kind(l.fault.reason);
    if (kind == 3) {
      lq_fatal(line_fault_message(l, r.location()));
      return;
    }
    lq_msg(kind, line_fault_message(l, r.location()));
  }
}

// The setter of the line's type is chosen once for the line, not for every value.
void read_parameters(Reading& r) {
  const ReadingFactors factors{r.length_factor, r.angle_factor, r.medium_offset};
  switch (r.type) {
    case LineType::beam:
      read_values(r, [&](const ParsedParam& p, const ParamValue& v) {
        set_beam_value(r.beam, static_cast<BeamKey>(p.key), v.real, v.integer, factors);
      });
      break;
    case LineType::component:
    case LineType::pair:
    case LineType::pair_h:
    case LineType::further:
      read_values(r, [&](const ParsedParam& p, const ParamValue& v) { set_surface_value(r, p, v); });
      break;
    default: read_values(r, [&](const ParsedParam& p, const ParamValue& v) { set_value(r, p, v, factors); });
  }
}

// ------------------------------------------------------------------ end of a line

// Media in use: m is added to the list once.
void add_medium(int m) {
  StoreState& s = store_state();
  for (int i = 1; i <= s.nmd; ++i)
    if (s.medu(i) == m) return;
  ++s.nmd;
  if (s.nmd > s.mnmu || !s.medu.allocated() || s.medu.ubound() < s.nmd) {
    s.mnmu = std::max(s.mnmu * 2, s.nmd);
    s.medu = qvutil::alloc_iv(s.medu, s.mnmu, 0);
  }
  s.medu(s.nmd) = m;
}

void end_beam(Reading& r) {
  StoreState& s = store_state();
  const CompletedBeam b = complete_beam(r.beam, {r.ox, r.oy, r.oag, {{r.ocos, r.osin}}}, r.line.label());
  if (b.x_missing || b.y_missing || b.drop != BeamDrop::none)
    for (const std::string& m : beam_messages(b, r.location())) lq_msg(2, m);
  if (b.drop != BeamDrop::none) {
    --s.nb;
    return;
  }
  input_beam& e = s.bm(s.nb);
  e.nm = b.name;
  e.a = b.amplitude;
  e.med = b.medium;
  e.x = b.x;
  e.y = b.y;
  e.ag = b.direction;
  for (int i = 0; i < 2; ++i) {
    e.c[i] = b.c[i];
    e.w[i] = b.w[i];
    e.z[i] = b.z[i];
  }
  add_medium(b.medium);
}

// From the second character after the first "%" to the character before "#".
std::string option_part(const ParsedLine& l) { return std::string(l.option()); }

void end_include(Reading& r) {
  ReaderState& rs = reader_state();
  const StoreState& s = store_state();
  rs.oris = {r.ox, r.oy, r.oag};
  rs.orin = {r.include.xo, r.include.yo, r.include.ag, r.include.mag};
  rs.pinco = fixed_text(option_part(r.line), 160);
  rs.rpic = r.type == LineType::include_p ? 1 : 0;
  rs.label = fixed_text(r.line.label(), 80);
  const std::string name(rtrim(rs.text));
  std::size_t b = 0;
  while (b < name.size() && name[b] == ' ') ++b;
  const std::string trimmed = name.substr(b);
  const bound_variable* found_array = nullptr;
  for (int i = 1; i <= s.bound_c.ub(); ++i)
    if (blank_equal(s.bound_c.entries[static_cast<std::size_t>(i)].key, trimmed)) {
      found_array = &s.bound_c.entries[static_cast<std::size_t>(i)];
      break;
    }
  if (found_array != nullptr) {
    rs.pecs = fixed_text(trimmed + "_", 32);
    const bound_lines lines = found_array->lines;
    include_array(lines, "'" + trimmed + "'", r.frame);
  } else {
    const std::size_t slash = trimmed.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    rs.pecs = fixed_text(std::string(rtrim(base)) + "_", 32);
    include_file(trimmed, r.frame);
  }
  r.open.n = 0;
  r.open.closed_by_line = true;
}

// The label part a surface takes: the include label for the first primary
// surface of an included reading, else its own.
std::string_view surface_label(Reading& r) {
  ReaderState& rs = reader_state();
  if (r.type != LineType::further && r.depth >= 1 && !r.include_label_taken && !rtrim(rs.label).empty()) {
    r.include_label_taken = true;
    return rs.label;
  }
  return r.line.label();
}

void end_line(Reading& r) {
  switch (r.type) {
    case LineType::beam: end_beam(r); break;
    case LineType::origin: {
      const OriginLine& o = r.origin;
      set_ori(r, o.xo, o.yo, o.ag, o.xr, o.yr);
      break;
    }
    case LineType::include:
    case LineType::include_p: end_include(r); break;
    case LineType::parameters: parameter_line_end(r, true); break;
    case LineType::settings: settings_line_end(r); break;
    case LineType::component:
    case LineType::pair:
    case LineType::pair_h:
    case LineType::further: complete_surface(r, surface_label(r)); break;
    case LineType::end: break;
  }
}

}  // namespace

void set_ori(Reading& r, double xo, double yo, double ag, double xr, double yr) {
  if (given(xo) || given(yo)) {
    if (given(xo)) r.kept_xo = xo;
    if (given(yo)) r.kept_yo = yo;
    if (!given(ag)) ag = 0.0;
  }
  if (given(ag)) {
    r.kept_ag = ag;
    if (!given(xr)) xr = 0.0;
    if (!given(yr)) yr = 0.0;
  }
  if (given(xr)) r.kept_xr = xr;
  if (given(yr)) r.kept_yr = yr;
  r.oag = r.parent_ag + r.kept_ag;
  r.ocos = std::cos(r.oag);
  r.osin = std::sin(r.oag);
  const double pc = std::cos(r.parent_ag), ps = std::sin(r.parent_ag);
  r.ox = r.parent_x + pc * r.kept_xo - ps * r.kept_yo + r.ocos * r.kept_xr - r.osin * r.kept_yr;
  r.oy = r.parent_y + ps * r.kept_xo + pc * r.kept_yo + r.osin * r.kept_xr + r.ocos * r.kept_yr;
}

void end_open_component(Reading& r) {
  warn_one_surface(r);
  close_component(r);
}

LineOutcome read_line(Reading& r, std::string_view text) {
  parse_line(text, r.line);
  const ParsedLine& l = r.line;
  if (l.kind == LineKind::comment) return LineOutcome::next;
  if (l.fault.reason == LineFault::illegal_component_code) {
    lq_fatal(line_fault_message(l, r.location()));
    return LineOutcome::end_of_data;
  }
  r.type = l.type;
  if (r.type == LineType::end) return LineOutcome::end_of_data;
  if (completes_component(r.type)) {
    close_component(r);
    r.open.ended_by_line = r.open.type != ' ';
    r.open.closed_by_line = r.open.ended_by_line;
  }
  if (l.fault.reason == LineFault::incomplete) {
    lq_msg(2, line_fault_message(l, r.location()));
    return LineOutcome::next;
  }
  switch (open_line(r)) {
    case Opening::end: return LineOutcome::end_of_data;
    case Opening::skip: return LineOutcome::next;
    case Opening::read: break;
  }
  if (const char c = l.unread_before_label()) lq_msg(1, unread_before_label_message(c, r.location()));
  read_parameters(r);
  end_line(r);
  return LineOutcome::next;
}

}  // namespace lucetra::detail
