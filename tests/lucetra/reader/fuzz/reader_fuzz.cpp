/*
 * Cuts a block of bytes into lines and drives each through parsing, evaluation and message
 * building, aborting when a reported offset lies beyond its text. The line counter varies the
 * source description and the name prefix, so the same code runs in several settings. Results other
 * than these offsets are not judged; their text sizes go into a shared sink.
 */
#include "reader_fuzz.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "lucetra/reader/detail/beam.hpp"
#include "lucetra/reader/detail/expression.hpp"
#include "lucetra/reader/detail/line.hpp"
#include "lucetra/reader/detail/location.hpp"
#include "lucetra/reader/detail/values.hpp"

namespace reader_fuzz {
namespace {

using namespace lucetra::detail;

// A few bound names, so that lookups succeed as well as fail.
class FewNames final : public NameLookup, public ActionLookup {
 public:
  // The "inc_" keys match the prefix of the second context in run_one, so lookups can succeed
  // there too.
  std::optional<double> real(std::string_view key) const override {
    if (key == "a" || key == "rr" || key == "inc_a") return 2.5;
    return std::nullopt;
  }
  std::optional<std::int32_t> integer(std::string_view key) const override {
    if (key == "n" || key == "inc_n") return -7;
    return std::nullopt;
  }
  std::optional<std::string> action(std::string_view key) const override {
    if (key == "a" || key == "inc_a") return std::string(70, 't');
    return std::nullopt;
  }
};

// Keeps results observable so the work is not optimised away.
volatile std::size_t sink = 0;

void touch(std::string_view s) { sink = sink + s.size(); }

void evaluate(const ParsedLine& l, const ExpressionContext& ctx, const FewNames& names,
              const std::string& loc) {
  BeamLine beam;
  for (const auto& p : l.params) {
    if (l.type != LineType::parameters) {
      const ParamValue pv = evaluate_param(l, p, ctx, names);
      touch(value_fault_message(l, p, pv, loc, ctx.prefix));
      touch(pv.text);
    }
    const std::string_view v = l.value(p);
    touch(l.key(p));
    touch(l.full_key(p));
    touch(l.items(p));
    const auto r = get_rval(v, ctx);
    const auto i = get_ival(v, ctx);
    // A stop equal to the size is valid and means the whole value was consumed; only a larger one
    // aborts.
    if (r.stop > v.size() || i.stop > v.size()) std::abort();
    touch(expression_message(r, loc, ctx.prefix));
    touch(expression_message(i, loc, ctx.prefix));
    // A phase may follow a value after '<'. In "0.2<90" the first stop is 3, so the second
    // evaluation starts at 4. The size test must come first, as stop may equal the size.
    if (r.ok() && r.stop < v.size() && v[r.stop] == '<') touch(expression_message(get_rval(v, ctx, r.stop + 1), loc, ctx.prefix));
    // The key number is cast to a beam key only on beam lines.
    if (l.type == LineType::beam) set_beam_value(beam, static_cast<BeamKey>(p.key), r.value, i.value, {});
    if (p.index_was_zero) touch(index_zero_message(loc));
    touch(conversion_message(l.key(p), loc));
  }
  // Completion waits until the loop has stored every parameter, since it works on the beam as a
  // whole.
  if (l.type == LineType::beam) {
    const CompletedBeam b = complete_beam(beam, {.x = 1, .y = 2, .angle = 0.5}, l.label());
    for (const auto& m : beam_messages(b, loc)) touch(m);
  }
}

}  // namespace

void run_one(std::string_view data) {
  const FewNames names;
  const ExpressionContext top{names};
  const ExpressionContext inner{names, "inc_"};
  ParsedLine l;
  long long n = 0;
  // Lines are cut at line feeds; the data's own length bounds the loop.
  while (!data.empty()) {
    const std::size_t nl = data.find('\n');
    const std::string_view line = data.substr(0, nl);
    // Without the npos case, nl + 1 would wrap to 0 and the last line would repeat forever.
    data = nl == std::string_view::npos ? std::string_view{} : data.substr(nl + 1);
    ++n;
    // Odd lines pose as file lines and even ones as array elements. Every third line uses the
    // inner context, so six lines cover all four pairings.
    const bool file = n % 2 != 0;
    const std::string loc = location_text(file ? SourceKind::file : SourceKind::array, n,
                                          file ? file_description(line.substr(0, 20)) : array_description(""));
    parse_line(line, l);
    if (l.kind == LineKind::comment) continue;
    if (l.region_end > l.text.size() || l.text_end > l.text.size()) std::abort();
    touch(l.label());
    touch(l.option());
    touch(line_fault_message(l, loc));
    evaluate(l, n % 3 ? top : inner, names, loc);
    touch(check(line) ? "y" : "n");
    // The raw line also goes straight to the evaluators, so they meet text that the parser has not
    // split into parameters.
    touch(expression_message(get_rval(line, top), loc, ""));
    touch(expression_message(get_ival(line, inner), loc, "inc_"));
  }
}

}  // namespace reader_fuzz
