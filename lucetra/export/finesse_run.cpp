// The last steps of a FINESSE export: the default wavelength of kat.ini, the build of
// kat, the wavelength line, and the run of kat on the file.
#include <filesystem>
#include <system_error>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/units.hpp"
#include "lucetra/export/detail/finesse.hpp"
#include "lucetra/export/detail/kat_lines.hpp"
#include "lucetra/export/detail/spawn.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

namespace {

// kat.ini is read up to here at most: a defaults file is a few hundred lines, and a name
// that points at a device never ends.
constexpr int max_katini_records = 1 << 20;
// The first build whose files may carry their own wavelength line.
constexpr int lambda_build = 3362;

struct KatIni {
  bool found = false;                  // a defaults file was named
  std::optional<double> lambda;        // the last wavelength read from it
};

KatIni read_katini() {
  KatIni ini;
  std::error_code ec;
  std::string name;
  if (std::filesystem::exists("kat.ini", ec)) {
    name = "kat.ini";
  } else {
    name = qvutil::env("KATINI");
    if (name.size() > 128) name.resize(128);
    name = std::string(qvutil::trim_right(name));
  }
  if (name.empty()) return ini;
  ini.found = true;
  const int unit = detail::reusable_unit();
  if (!qvutil::open_unit(unit, name, "r")) return ini;
  std::string record;
  for (int n = 0; n < max_katini_records && qvutil::read_record(unit, record); ++n) {
    if (record.size() > kat_line_length) record.resize(kat_line_length);
    if (auto v = katini_lambda(record)) ini.lambda = v;
  }
  qvutil::close_unit(unit);
  return ini;
}

// The build of kat from the first line of "kat -v"; none when kat cannot be started, ends
// with status 1 or more, or names no build.
std::optional<int> read_build() {
  const SpawnResult r = spawn_wait({"kat", "-v"}, true);
  if (!r.started || r.status != 0) return std::nullopt;
  return kat_build(r.first_line);
}

}  // namespace

bool finish_and_run(KatFile& out, bool run, const std::optional<std::string>& opts) {
  const auto& s = store_state();
  const KatIni ini = read_katini();
  if (!ini.found) {
    lq_msg(1, "FINESSE defaults file 'kat.ini' not found!");
    run = false;
  }
  const double lambda = s.unit_ * s.lambda_;
  const std::optional<int> build = read_build();
  if (!build) {
    lq_msg(1, "No path to FINESSE executable 'kat'!");
    run = false;
  } else if (*build < lambda_build && (!ini.lambda || !qvutil::equal(lambda, *ini.lambda, 0.001))) {
    // An old build takes the wavelength of kat.ini only; without one read it cannot match.
    lq_msg(1, "Before running " + out.name() + " change default wavelength in 'kat.ini' to " + kat_real(lambda) +
                  " !");
    run = false;
  } else {
    out.line(lambda_line(kat_real(lambda)));
  }
  if (!out.close()) return false;
  if (!run) return true;

  std::vector<std::string> argv{"kat"};
  if (opts)
    for (auto& w : option_words(*opts)) argv.push_back(std::move(w));
  // A name that begins with "-" would be read as an option.
  argv.push_back(out.name().starts_with("-") ? "./" + out.name() : out.name());
  const SpawnResult r = spawn_wait(argv);
  const int status = r.started ? r.status : 127;
  if (status > 0) lq_msg(2, "FINESSE returned with error code " + num(status));
  return true;
}

}  // namespace lucetra::detail
