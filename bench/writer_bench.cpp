// The output writer against plain line writes: 1,000,000 short pieces (numbers
// and operators as the drawing routines write them) through ps_out, and the
// identical bytes written with one fwrite per line. The files go into a folder of the
// bench's own, removed when it ends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_dir.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace {

constexpr int pieces_per_run = 1'000'000;

// Pieces as a drawing routine hands them over: coordinates, then an operator.
const std::vector<std::string>& pieces() {
  static const std::vector<std::string> p = [] {
    std::vector<std::string> v;
    v.reserve(4000);
    for (int i = 0; v.size() < 4000; ++i) {
      v.push_back(std::to_string(i * 37 % 3000) + "." + std::to_string(i % 10));
      v.push_back(std::to_string(i * 53 % 2000) + ".");
      v.push_back(i % 3 == 0 ? "M" : "L");
      v.push_back(i % 5 == 0 ? "ST" : "0. RL");
    }
    return v;
  }();
  return p;
}

void write_pieces() {
  const auto& p = pieces();
  std::size_t j = 0;
  for (int k = 0; k < pieces_per_run; k += 4) {
    qvplot::ps_out({p[j], p[j + 1], p[j + 2], p[j + 3]});
    j += 4;
    if (j == p.size()) j = 0;
  }
}

std::filesystem::path bench_dir() { return bench_support::bench_dir("qvplot_writer_bench"); }

void BM_ps_out(benchmark::State& state) {
  const std::string name = (bench_dir() / "ps_out").string();
  for (auto _ : state) {
    state.PauseTiming();                 // a fresh document (header and prolog) per run
    qvplot::ps_init({.fileout = name});
    qvplot::ps_out({}, 1, 0);
    state.ResumeTiming();
    write_pieces();
    state.PauseTiming();
    qvplot::ps_exit();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * pieces_per_run);
}
BENCHMARK(BM_ps_out)->Unit(benchmark::kMillisecond);

// The lines that ps_out makes of one run, taken from a file it wrote.
std::vector<std::string> lines_of_one_run() {
  auto dir = bench_dir();
  qvplot::ps_init({.fileout = (dir / "lines").string()});
  qvplot::ps_out({}, 1, 0);
  qvutil::flush_units();
  auto start = std::filesystem::file_size(dir / "lines.ps");
  write_pieces();
  qvplot::ps_out({}, 1);
  qvutil::flush_units();
  std::ifstream in(dir / "lines.ps");
  in.seekg(static_cast<std::streamoff>(start));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  qvplot::ps_exit();
  return lines;
}

void BM_fwrite_same_bytes(benchmark::State& state) {
  const std::vector<std::string> lines = lines_of_one_run();
  auto path = bench_dir() / "fwrite.ps";
  for (auto _ : state) {
    state.PauseTiming();
    std::FILE* f = std::fopen(path.c_str(), "w");
    state.ResumeTiming();
    for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), f);
    state.PauseTiming();
    std::fclose(f);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * pieces_per_run);
}
BENCHMARK(BM_fwrite_same_bytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
