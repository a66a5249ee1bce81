// Speed of a layout program's whole run (process start to exit, in a scratch folder with
// standard input from /dev/null) against Ghostscript rendering the page that run wrote.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch folder for the runs, removed at the end of the process.
const std::string& scratch() {
  static const std::string dir = [] {
    std::string templ = (fs::temp_directory_path() / "program_bench_XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
  }();
  return dir;
}

// Runs argv in dir with standard input from /dev/null and its output discarded; the exit status.
int spawn(const std::vector<std::string>& argv, const std::string& dir) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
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
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_program(benchmark::State& state, const std::string& program) {
  for (auto _ : state) benchmark::DoNotOptimize(spawn({program}, scratch()));
}

void BM_gs_render(benchmark::State& state, const std::string& program) {
  const std::string name = fs::path(program).filename().string();
  spawn({program}, scratch());  // the run whose page is rendered
  const std::vector<std::string> gs = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                                       "-r150", "-sOutputFile=/dev/null", name + ".ps"};
  for (auto _ : state) {
    if (spawn(gs, scratch()) != 0) {
      state.SkipWithError("Ghostscript did not render the page");
      break;
    }
  }
}

// The console report, and the real time per iteration of each run kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_program/tov6_zuzire", BM_program, std::string(TOV6_ZUZIRE))
      ->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_gs_render/tov6_zuzire", BM_gs_render, std::string(TOV6_ZUZIRE))
      ->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto p = reporter.seconds.find("BM_program/tov6_zuzire/real_time");
  const auto g = reporter.seconds.find("BM_gs_render/tov6_zuzire/real_time");
  if (p != reporter.seconds.end() && g != reporter.seconds.end() && g->second > 0)
    std::printf("tov6_zuzire: program run / Ghostscript render = %.3f (target at most 0.25)\n", p->second / g->second);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  return 0;
}
