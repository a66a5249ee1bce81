// Speed of the real number texts against the C library's formatted output, on values like those of
// a traced layout: coordinates in mm, beam radii in metres, angles, powers, frequencies.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "qvutil/qvutil.hpp"

namespace {

// A fixed pseudo-random sequence, the same on every platform.
struct SplitMix {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1p-53; }
  double log_uniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
  double sign() { return (next() & 1) ? 1.0 : -1.0; }
};

const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    SplitMix r{20240611};
    std::vector<double> out;
    out.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      int kind = static_cast<int>(r.next() % 20);
      double x;
      if (kind < 8) x = r.uniform(-600.0, 600.0);                       // coordinates in mm
      else if (kind < 12) x = r.log_uniform(1e-4, 5e-3);                // beam radii in m
      else if (kind < 14) x = r.uniform(-3.14159265, 3.14159265);       // angles in rad
      else if (kind < 15) x = std::round(r.uniform(-180.0, 180.0) * 100) / 100;  // angles in degrees
      else if (kind < 18) x = r.sign() * r.log_uniform(1e-9, 10.0);     // powers in W
      else if (kind < 19) x = r.log_uniform(1e6, 3e9);                  // frequencies in Hz
      else x = (r.next() % 4 == 0) ? 0.0 : std::round(r.uniform(-1000.0, 1000.0));  // zeros, whole numbers
      out.push_back(x);
    }
    return out;
  }();
  return v;
}

void BM_r2c(benchmark::State& state, const char* fmt) {
  const auto& v = values();
  for (auto _ : state) {
    for (double x : v) {
      std::string s = qvutil::r2c(x, fmt);
      benchmark::DoNotOptimize(s.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}

void BM_snprintf(benchmark::State& state, const char* fmt) {
  const auto& v = values();
  char buf[64];
  for (auto _ : state) {
    for (double x : v) {
      std::snprintf(buf, sizeof buf, fmt, x);
      benchmark::DoNotOptimize(buf);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
  state.SetLabel(fmt);
}

// The shortest way to the same digits: std::to_chars in fixed or scientific notation.
struct Digits {
  std::chars_format notation;
  int precision;
};

void BM_to_chars(benchmark::State& state, Digits d) {
  const auto& v = values();
  char buf[64];
  for (auto _ : state) {
    for (double x : v) {
      auto r = std::to_chars(buf, buf + sizeof buf, x, d.notation, d.precision);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}

// Each format of the package beside the C format and the to_chars call of the same precision.
struct Pair {
  const char* name;
  const char* printf_format;
  Digits digits;
};
constexpr Pair pairs[] = {{"F.2", "%.2f", {std::chars_format::fixed, 2}},
                          {"E1.4", "%.3E", {std::chars_format::scientific, 3}},
                          {"S*6", "%.6E", {std::chars_format::scientific, 6}},
                          {"E0*10", "%.10G", {std::chars_format::scientific, 9}}};

const bool registered = [] {
  for (const auto& p : pairs) {
    benchmark::RegisterBenchmark((std::string("BM_r2c/") + p.name).c_str(), BM_r2c, p.name);
    benchmark::RegisterBenchmark((std::string("BM_snprintf/") + p.name).c_str(), BM_snprintf, p.printf_format);
    benchmark::RegisterBenchmark((std::string("BM_to_chars/") + p.name).c_str(), BM_to_chars, p.digits);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
