// The end of a settings (x) line: its parameters in the order written (so a
// unit word affects only what follows it): media numbers and arrays, the
// wavelength, print formats, drawing off, interior colour, unit words, the
// closing action and the default surface line colour; then the interior colour
// index of the components that follow.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/detail/state.hpp"
#include "lucetra/detail/unit_words.hpp"
#include "lucetra/reader/detail/bound_names.hpp"
#include "lucetra/reader/detail/free_format.hpp"
#include "lucetra/reader/detail/line_ends.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"
#include "lucetra/store/media.hpp"
#include "lucetra/store/messages.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// Interior colours whose every component reaches this are white: not filled.
constexpr double white_level = 0.999;

// The numbers of an array or of rgb; an item that does not read is fatal.
std::vector<FreeValue<double>> numbers(const Reading& r, const ParsedParam& p, int count) {
  const auto v = free_reals(r.line.items(p), count);
  if (!v) lq_fatal(conversion_message(key_entry(r.line.type, p.key).name, r.location()));
  return *v;
}

// An array of media values: a missing item is 0.
std::vector<double> media_values(const Reading& r, const ParsedParam& p, double factor) {
  std::vector<double> out;
  for (const FreeValue<double>& v : numbers(r, p, p.items)) out.push_back(v.null ? 0.0 : v.value * factor);
  return out;
}

// Unit words: each whole word changes the reading's length or angle factor.
void unit_words(Reading& r, std::string_view words) {
  const StoreState& s = store_state();
  std::size_t at = 0;
  // Each pass takes one word, so the item length bounds the loop.
  while (at < words.size()) {
    while (at < words.size() && (is_blank(words[at]) || words[at] == ',')) ++at;
    if (at >= words.size()) break;
    std::size_t e = at;
    while (e < words.size() && !is_blank(words[e]) && words[e] != ',') ++e;
    const std::string_view w = words.substr(at, e - at);
    at = e;
    const std::optional<UnitWord> u = unit_word(w);
    if (!u) {
      std::string text = "Unsupported unit '";
      text += w;
      text += "'!  Ignored.";
      lq_msg(2, found_message(text, r.location()));
    } else if (u->kind == UnitWord::Kind::length) {
      r.length_factor = r.mag * u->factor / s.unit_;
    } else {
      r.angle_factor = u->factor;
    }
  }
}

// The wavelength, when it is above 0; otherwise it stays as it was.
void wavelength(const Reading& r, double lambda) {
  if (valid_wavelength(lambda)) {
    store_state().lambda_ = lambda;
    return;
  }
  lq_msg(2, found_message("Wavelength 'lam' must be above zero!  Ignored.", r.location()));
}

}  // namespace

void settings_line_end(Reading& r) {
  StoreState& s = store_state();
  const BoundNames names(s);
  const std::string_view prefix = std::string_view(r.prefix).substr(0, r.prefix_length);
  const ExpressionContext ctx{names, prefix};
  const ParsedLine& l = r.line;
  ParamValue v;
  for (const ParsedParam& p : l.params) {
    evaluate_param(l, p, ctx, names, v);  // checked when the line was read
    switch (static_cast<SettingsKey>(p.key)) {
      case SettingsKey::n: r.settings_n = v.integer + (r.depth >= 1 ? r.medium_offset : 0); break;
      case SettingsKey::lam: wavelength(r, v.real * r.length_factor / r.mag); break;
      case SettingsKey::pri:
        if (v.text_read) s.output[0] = fixed_text(v.text, s.output[0].size());
        if (rtrim(s.output[0]).empty()) {
          s.iprsd = 0;
          s.ipctl = std::min(s.ipctl, s.iprsd);  // these never exceed the print level
          s.ipind = std::min(s.ipind, s.iprsd);
        }
        break;
      case SettingsKey::wri:
        if (v.text_read) s.output[1] = fixed_text(v.text, s.output[1].size());
        break;
      case SettingsKey::rix:
        set_om(r.settings_n, media_values(r, p, 1.0));  // media below 0 are passed over
        break;
      case SettingsKey::abs:
        set_om(r.settings_n, std::nullopt, media_values(r, p, r.mag / r.length_factor));
        break;
      case SettingsKey::tlc:
        set_om(r.settings_n, std::nullopt, std::nullopt, media_values(r, p, r.length_factor / r.mag));
        break;
      case SettingsKey::nop: s.nfrm = 0; break;
      case SettingsKey::rgb: {
        const std::vector<FreeValue<double>> c = numbers(r, p, 3);
        for (std::size_t i = 0; i < 3; ++i)
          if (!c[i].null) r.rgb[i] = c[i].value;
        break;
      }
      case SettingsKey::icc: r.icc = v.integer; break;
      case SettingsKey::uni:
        if (v.text_read) unit_words(r, v.text);
        break;
      case SettingsKey::acs:
        if (v.text_read && !v.text.empty()) r.closing_action = v.text[0];
        break;
      case SettingsKey::dsc: r.line_colour = v.integer < 1 ? colour_by_action : v.integer; break;
    }
  }
  if (r.rgb != r.previous_rgb) {
    if (*std::min_element(r.rgb.begin(), r.rgb.end()) < white_level) {
      // Index 0 stands for no fill (and is the page's background colour): a new
      // colour takes a new index then.
      if (s.nfrm >= 1) r.icc = r.icc == 0 ? qvplot::set_color(r.rgb) : qvplot::set_color(r.rgb, r.icc);
    } else {
      r.icc = 0;
    }
  }
  r.open.icc = r.icc;
}

}  // namespace lucetra::detail
