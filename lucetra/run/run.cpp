// Start of a layout run and its settings: lq_init, lq_set.
#include "lucetra/run/run.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/unit_words.hpp"
#include "lucetra/store/bindings.hpp"
#include "lucetra/store/frame_surfaces.hpp"
#include "lucetra/store/media.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/store/records.hpp"
#include "lucetra/store/stores.hpp"
#include "lucetra/version.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {
namespace {

using detail::StoreState;

const std::string default_format = "rs s2 act rd ang w0t w2t z0t z2t pw lb";
constexpr std::size_t page_id_length = 64;

std::string without_control_characters(std::string_view s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) out += c;
  }
  return out;
}

// Characters that continue a mark-up control sequence: its name and a numeric argument.
bool in_sequence(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '+' || c == '-';
}

// The page-identification text cut to 64 characters; a cut that would fall inside a
// control sequence of the mark-up drops the whole sequence instead.
std::string page_id_text(std::string_view t) {
  if (t.size() <= page_id_length) return fixed_text(t, page_id_length);
  std::string cut(t.substr(0, page_id_length));
  const std::size_t b = cut.rfind('\\');
  if (b != std::string::npos) {
    std::size_t run = 0;  // backslashes ending at b: an even run is escaped, not a sequence
    while (run <= b && cut[b - run] == '\\') ++run;
    bool tail_in_sequence = true;
    for (std::size_t i = b + 1; i < cut.size(); ++i) tail_in_sequence = tail_in_sequence && in_sequence(cut[i]);
    const bool continues = b + 1 == cut.size() || in_sequence(t[page_id_length]);
    if (run % 2 == 1 && tail_in_sequence && continues) cut.resize(b);
  }
  return fixed_text(cut, page_id_length);
}

// The PostScript stem from the program's name: its last path element without ".exe".
std::string program_stem() {
  std::string a(qvutil::trim_right(qvutil::arg(0)));
  const std::size_t slash = a.find_last_of("/\\");
  if (slash != std::string::npos) a = a.substr(slash + 1);
  a = fixed_text(a, 32);
  const std::string t(qvutil::trim_right(a));
  if (t.size() >= 4 && qvutil::c2l(t.substr(t.size() - 4)) == ".exe") a.replace(t.size() - 4, 4, "    ");
  return a;
}

void version_checks() {
  const auto older = [](std::string_view have, std::string_view need) {
    return fixed_text(have, 16) < fixed_text(need, 16);
  };
  const std::string named = "Lucetra " + std::string(version);
  if (older(qvutil::version, "0.41g")) lq_msg(2, named + " requires QVUTIL version 0.41g or newer!");
  if (older(qvplot::version, "0.88d")) lq_msg(2, named + " requires QVPLOT version 0.88d or newer!");
}

// The stores of a new run, with the capacities of a first allocation, in their order.
void create_stores(StoreState& s) {
  s.mnib = 0, s.mncp = 8, s.mncl = -1, s.mnca = 0, s.mnls = -1, s.mnfr = 0, s.mnin = -1, s.mnis = -1;
  s.mnrs = 16, s.lnrs = -5, s.mnsb = 8, s.mnsf = 32, s.mnom = 1, s.mnmu = 1;
  s.bm = alloc_bm(s.bm);
  s.ca = alloc_ca(s.ca);
  s.ls = alloc_ls(s.ls);
  s.fr = alloc_fr(s.fr);
  s.in = alloc_in(s.in);
  s.is = alloc_is(s.is);
  s.cp = alloc_cp(s.cp);
  s.medu = qvutil::alloc_iv(s.medu, s.mnmu, 0);
  s.nc = alloc_nc(s.nc);
  s.rs = alloc_rs(s.rs);
  s.om = alloc_om(s.om, s.mnom);
  s.sf = alloc_sf(s.sf);
  s.sb = alloc_sb(s.sb);
  qvutil::IntVector none;
  s.sb(0).vol = qvutil::alloc_iv(none, 4, 0);
  s.gd = alloc_gd(s.gd, 0);
}

// The sentinel, key the single character 127, of each binding table not yet created.
void create_sentinels(StoreState& s) {
  const std::string key(1, '\x7f');
  if (!s.bound_i.exists()) bind_i(key, 0);
  if (!s.bound_r.exists()) bind_r(key, 0.0);
  if (!s.bound_c.exists()) bind_c(key, s.output);
  if (!s.bound_a.exists()) bind_a(key, "");
}

void first_call_settings(StoreState& s) {
  const Settings d;
  s.iprsd = d.iprsd, s.ipctl = d.ipctl, s.iwctl = d.iwctl, s.ipind = d.ipind;
  s.pcad_ = d.pcad_, s.pcld_ = d.pcld_, s.pstat_ = d.pstat_, s.nice_ = d.nice_;
}

void every_call_settings(StoreState& s) {
  const Settings d;
  s.dztol_ = d.dztol_;
  s.mct_ = d.mct_, s.dtun_ = d.dtun_, s.nsdc = d.nsdc;
  s.dpl_ = d.dpl_, s.dpr_ = d.dpr_, s.dpt_ = d.dpt_, s.ipart = d.ipart, s.toni_ = d.toni_;
  s.lcrs = d.lcrs, s.lcds = d.lcds, s.lcns = d.lcns, s.lchs = d.lchs, s.lwcs = d.lwcs;
  s.icc_ = d.icc_, s.rgb_d = d.rgb_d, s.icwis = d.icwis, s.icwit = d.icwit, s.rwi_ = d.rwi_, s.wismin_ = d.wismin_;
  s.cosa = d.cosa, s.csre = d.csre, s.cstr = d.cstr;
  s.nudo = d.nudo, s.nudo_bs = d.nudo_bs;
  s.nfrm = 0, s.nfos = -4;
  s.ztab = d.ztab, s.wtab = d.wtab, s.wind = d.wind;
  s.nb = 0, s.noc = 0, s.ns = 0, s.ir = 0;
  s.rstot = 0, s.sbtot = 0, s.cptot = 0, s.sftot = 0, s.bmtot = 0, s.catot = 0;
}

// Unit words, by blanks and commas, compared exactly; a later word overrides an earlier one.
// The wavelength and the search tolerance keep their physical lengths.
void take_unit_words(StoreState& s, std::string_view words) {
  s.lambda_ *= s.unit_;
  s.dztol_ *= s.unit_;
  std::size_t i = 0;
  while (i < words.size()) {
    const std::size_t e = words.find_first_of(" ,", i);
    const std::string_view w = words.substr(i, e == std::string_view::npos ? words.size() - i : e - i);
    i = e == std::string_view::npos ? words.size() : e + 1;
    if (w.empty()) continue;
    const std::optional<detail::UnitWord> u = detail::unit_word(w);
    if (!u) {
      lq_msg(2, "Unsupported unit '" + std::string(w) + "'!  Ignored.");
    } else if (u->kind == detail::UnitWord::Kind::length) {
      s.unit_ = u->factor, s.ul = u->name, s.lus = u->name_length;
    } else {
      s.c2r = u->factor, s.ua = u->name;
    }
  }
  s.lambda_ /= s.unit_;
  s.dztol_ /= s.unit_;
  s.zero = 1e-12 / s.unit_;
}

// Opens the PostScript document, or begins a new page of it.
void start_page(StoreState& s, const LqInitArgs& a) {
  std::string pform(16, ' ');
  if (a.pform) {
    const std::size_t b = a.pform->find_first_not_of(' ');
    pform = fixed_text(qvutil::c2u(b == std::string::npos ? std::string() : a.pform->substr(b)), 16);
  }
  s.p_size = a.psize.value_or(std::array<double, 2>{0.0, 0.0});
  const std::string user(qvutil::trim_right(without_control_characters(qvutil::env("USERNAME"))));
  const std::string applied = "Lucetra (v " + std::string(version) + ")";
  const std::string for_text = user.empty() ? applied : user + " applying " + applied;
  s.pid_ = page_id_text(a.pid ? *a.pid : "\\fi1\\fs2." + for_text + ", \\date, \\file");
  // The file is named only when no document is open: a name given to an open document
  // would end it and start the file anew, losing the pages of the run so far.
  std::optional<std::string> file_name;
  if (qvplot::page == 0) file_name = std::string(qvutil::trim_right(s.psout_));
  qvplot::ps_init({.paper = pform,
                   .psize = s.p_size,
                   .rot90 = a.rot90,
                   .fileout = file_name,
                   .for_ = for_text,
                   .page_id = std::string(qvutil::trim_right(s.pid_)),
                   .prt = a.prt,
                   .caller = "Lucetra"});
}

}  // namespace

void lq_init(const LqInitArgs& a) {
  qvutil::TraceScope trace("LQ_INIT");
  // Any fatal message of the process, also one of a lower package, ends the run first: the
  // open user object is closed and the document ended (before the plot package's own end).
  qvutil::at_fatal_end(exitsr, 2);
  detail::register_run_end(lq_exit);
  auto& s = detail::store_state();
  if (a.psout) s.psout_ = fixed_text(*a.psout, 32);
  if (a.prt) s.prt_ = fixed_text(qvutil::c2l(*a.prt), 3);

  if (s.page == 0) {
    if (!a.prt || s.prt_[0] == 'x') s.prt_ = "nwe";
    version_checks();
    lq_msg(0, "\\\\This is Lucetra (Version " + std::string(version) + ")\\\\");
    if (s.lq_out < 0) s.lq_out = qvutil::gun();
    create_stores(s);
    create_sentinels(s);
    if (!a.psout) s.psout_ = program_stem();
    s.om(0).n = 1.0;
    s.om(1).n = 1.5;
    first_call_settings(s);
  } else {
    lq_exit(1);  // statistics of the layout before, stores and document stay
  }

  if (a.plot) s.plot_ = *a.plot != 0 ? 1 : 0;
  s.page += 1;
  every_call_settings(s);
  if (a.units) take_unit_words(s, *a.units);
  if (s.plot_ == 1) {
    start_page(s, a);
    s.npg = qvplot::page;  // the pages run on across the layouts of the document
  }
  s.output[0] = fixed_text(default_format, 128);
  s.xmmn = 1e24, s.ymmn = 1e24, s.xmmx = -1e24, s.ymmx = -1e24;
  dfos(-4);
  lq_reset(2);
}

void lq_set(const LqSetArgs& a) {
  qvutil::TraceScope trace("LQ_SET");
  detail::require_run();
  auto& s = detail::store_state();
  const auto sw = [](int v) { return v != 0 ? 1 : 0; };
  const int k = a.k.value_or(1);

  // The order of application: a later position overrides an earlier one of the same setting.
  if (a.output1) s.output[0] = fixed_text(*a.output1, 128);
  if (a.output2) s.output[1] = fixed_text(*a.output2, 128);
  if (a.fslb) s.fslb_ = *a.fslb;
  if (a.mct) s.mct_ = *a.mct;
  if (a.mct2) s.mct_ = *a.mct2;
  if (a.tlt) s.tlt_ = *a.tlt;
  if (a.mnrp) s.mnrp = *a.mnrp;
  if (a.ipctl) s.ipctl = *a.ipctl;
  if (a.iwctl) s.iwctl = *a.iwctl;
  if (a.ipind) s.ipind = *a.ipind;
  if (a.iprsd) s.iprsd = *a.iprsd;
  if (a.prt) s.prt_ = fixed_text(qvutil::c2l(*a.prt), 3);
  if (a.dpl) s.dpl_ = *a.dpl;
  if (a.dpr) s.dpr_ = *a.dpr;
  if (a.dpt) s.dpt_ = *a.dpt;
  if (a.lambda) {
    if (detail::valid_wavelength(*a.lambda))
      s.lambda_ = *a.lambda;
    else
      lq_msg(2, "Wavelength 'lambda' must be above zero!  Ignored.");
  }
  if (a.nsdc) s.nsdc = fixed_text(i2c(*a.nsdc), 2);
  if (a.nice) s.nice_ = *a.nice;
  if (s.plot_ == 1) {
    if (a.lcrs) s.lcrs = *a.lcrs;
    if (a.lcds) s.lcds = *a.lcds;
    if (a.lcns) s.lcns = *a.lcns;
    if (a.lchs) s.lchs = *a.lchs;
    if (a.lwcs) s.lwcs = *a.lwcs;
    if (a.icc) {
      s.icc_ = *a.icc;
      qvplot::get_color(s.rgb_d, s.icc_);
    }
    if (a.icwis) s.icwis = *a.icwis;
    if (a.icwit) s.icwit = *a.icwit;
    if (a.rwi) s.rwi_ = *a.rwi;
    if (a.wismin) s.wismin_ = *a.wismin;
  }
  if (a.ipart) s.ipart = *a.ipart;
  if (a.toni) s.toni_ = *a.toni;
  if (a.dztol) s.dztol_ = *a.dztol;
  if (a.pcld) s.pcld_ = sw(*a.pcld);
  if (a.pcld2) s.pcld_ = sw(*a.pcld2);
  if (a.pcad) s.pcad_ = sw(*a.pcad);
  if (a.pstat) s.pstat_ = sw(*a.pstat);
  if (a.dtun) s.dtun_ = *a.dtun;

  set_om(k, a.rix, a.abs, a.tlc);

  if (qvutil::trim_right(s.output[0]).empty()) s.iprsd = 0;
  if (s.ipctl > s.iprsd) s.ipctl = s.iprsd;
  if (s.ipind > s.iprsd) s.ipind = s.iprsd;
}

}  // namespace lucetra
