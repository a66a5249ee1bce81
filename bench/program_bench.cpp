// CPU time of a layout program's whole run (process start to exit, in a scratch folder with
// standard input from /dev/null) against Ghostscript interpreting the page that run wrote
// (nullpage device). Both run as child processes, and each iteration's time is the child's
// user and system time as wait4 reports it: on a shared machine wall times swing too much.
// Budget: the program's run at most 0.1 of Ghostscript's interpretation. The ratio of the
// medians is printed after the report, whatever the report options.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double budget = 0.1;

// A scratch folder for the runs, removed at the end of the process.
const std::string& scratch() {
  static const std::string dir = [] {
    std::string templ = (fs::temp_directory_path() / "program_bench_XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
  }();
  return dir;
}

struct ChildRun {
  int status;          // exit status, -1 when the child did not exit normally
  double cpu_seconds;  // user and system time of the child
};

// Runs argv in dir with standard input from /dev/null and its output discarded.
ChildRun spawn(const std::vector<std::string>& argv, const std::string& dir) {
  const pid_t pid = fork();
  if (pid < 0) return {-1, 0.0};
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {-1, 0.0};
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Every iteration's child CPU time, by benchmark, over all runs and repetitions: the ratio
// does not depend on which runs the reporter is shown.
std::map<std::string, std::vector<double>>& samples() {
  static std::map<std::string, std::vector<double>> s;
  return s;
}

std::optional<double> median(std::vector<double> v) {
  if (v.empty()) return std::nullopt;
  const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

// Times argv as a child, once per iteration; a failed run ends the benchmark with an error.
void time_child(benchmark::State& state, const std::string& key, const std::vector<std::string>& argv,
                const char* failure) {
  auto& kept = samples()[key];
  for (auto _ : state) {
    const ChildRun run = spawn(argv, scratch());
    if (run.status != 0) {
      state.SkipWithError(failure);
      break;
    }
    state.SetIterationTime(run.cpu_seconds);
    kept.push_back(run.cpu_seconds);
  }
}

void BM_program(benchmark::State& state, const std::string& program) {
  time_child(state, "program", {program}, "the program's run failed");
}

void BM_gs_interpret(benchmark::State& state, const std::string& program) {
  const std::string name = fs::path(program).filename().string();
  if (spawn({program}, scratch()).status != 0) {  // the run whose page is interpreted
    state.SkipWithError("the program's run failed");
    for (auto _ : state) {
    }
    return;
  }
  time_child(state, "gs", {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", name + ".ps"},
             "Ghostscript did not accept the page");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_program_cpu/tov6_zuzire", BM_program, std::string(TOV6_ZUZIRE))
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_gs_nullpage_cpu/tov6_zuzire", BM_gs_interpret, std::string(TOV6_ZUZIRE))
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  const auto p = median(samples()["program"]);
  const auto g = median(samples()["gs"]);
  if (p && g && *g > 0)
    std::printf("tov6_zuzire: program CPU / Ghostscript nullpage CPU = %.3f (medians %.2f ms / %.2f ms; target at most %.1f)\n",
                *p / *g, 1e3 * *p, 1e3 * *g, budget);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  return 0;
}
