// The README's first table as a user builds and runs it: the program of examples/first_table,
// built by the test first_table_build as a project of its own, runs in a fresh folder that
// holds only its component data. Its page must render, its data lines must agree with
// Gaussian beam optics, and the README must show the example's files and data lines as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::split_lines;

const std::string example_dir = std::string(SOURCE_DIR) + "/examples/first_table";

// One run of the program in a fresh folder (one per test, as tests run in parallel).
struct ExampleRun {
  std::string dir;
  test_support::RunResult result;
};

ExampleRun run_first_table(const std::string& name) {
  ExampleRun r{test_support::fresh_dir(name), {}};
  fs::copy_file(example_dir + "/first_table.lqd", r.dir + "/first_table.lqd");
  r.result = test_support::run_program({FIRST_TABLE_PROGRAM}, r.dir);
  return r;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The text with every run of white space made one blank (the writer breaks long lines).
std::string one_line(const std::string& text) {
  std::string s;
  for (const std::string& w : words(text)) s += (s.empty() ? "" : " ") + w;
  return s;
}

// ---------------------------------------------------------------- the run and its page

TEST(FirstTable, RunsCleanlyAndWritesItsFiles) {
  const ExampleRun run = run_first_table("run_files");
  ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
  EXPECT_EQ(run.result.err, "") << "the example gives no warning or error";
  EXPECT_NE(run.result.out.find("Beam # 1:  Laser"), std::string::npos) << run.result.out;

  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(run.dir)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"first_table.lqd", "first_table.ps", "first_table.txt",
                                              "first_table_vq.f90"}));
  EXPECT_NE(read_file(run.dir + "/first_table_vq.f90").find("Program FIRST_TABLE_VQ"), std::string::npos);
}

TEST(FirstTable, PageRendersWithEveryLabel) {
  const ExampleRun run = run_first_table("run_page");
  ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
  const std::string ps_file = run.dir + "/first_table.ps";
  EXPECT_RENDERS(ps_file);

  // Every surface label has an "@" position, so every one is drawn; "_" makes the
  // detectors' letters subscripts.
  const std::string ps = one_line(read_file(ps_file));
  for (const char* label : {"(M1)S", "(M2)S", "(L1)S", "(BS)S"})
    EXPECT_NE(ps.find(label), std::string::npos) << label;
  for (const char* sub : {"T", "R"}) {
    const std::regex subscript(std::string(R"(\(PD\)S GS/x\^ CX def [^()]*\()") + sub + R"(\)S)");
    EXPECT_TRUE(std::regex_search(ps, subscript)) << "PD_" << sub;
  }
}

// ---------------------------------------------------------------- the data lines

// first_table.lqd as Gaussian beam optics sees it; lengths in mm.
constexpr double lambda = 1.064e-3;           // wavelength
constexpr double w_laser = 0.5;               // beam radius at the laser, where its waist is
constexpr double n_glass = 1.5;               // medium 1, the body of every component
constexpr double f_lens = 200.0;              // L1: focal length
constexpr double lens_thickness = 4.0;        // L1: apex distance of its two faces
constexpr double laser_to_h2 = 100.0 + 200.0 + 150.0;  // laser, M1, M2, L1's second principal plane
constexpr double h2_to_bs = 100.0;            // L1's second principal plane to the face of BS
constexpr double bs_to_pd_r = 100.0;          // BS to PD_R
constexpr double bs_to_pd_t = 100.0;          // BS to PD_T, along the axis
constexpr double plate = 5.0;                 // BS: thickness along its normal
constexpr double incidence = std::numbers::pi / 4;  // BS: angle of incidence
constexpr double axis_y = 200.0;              // y of the beam from M2 to BS
constexpr double pd_r_y = 100.0;              // y of PD_R

using Q = std::complex<double>;               // q = z + i z0: distance from the waist, Rayleigh range

struct Beam {
  double w, z, z0;
};
Beam beam(Q q) { return {std::sqrt(-lambda / (std::numbers::pi * (1.0 / q).imag())), q.real(), q.imag()}; }

// q behind L1's second principal plane. A thick lens acts as a thin one between its
// principal planes; the symmetric lens of focal length f and thickness d has both faces of
// curvature c with 1/f = (n-1)(2c - (n-1) d c^2 / n), and each principal plane lies
// f (n-1) d c / n inside its face.
Q behind_lens() {
  const double n = n_glass, d = lens_thickness, f = f_lens;
  const double c = n * (1.0 - std::sqrt(1.0 - d / (n * f))) / ((n - 1.0) * d);
  const double planes_apart = d - 2.0 * f * (n - 1.0) * d * c / n;
  const Q at_h1(laser_to_h2 - planes_apart, std::numbers::pi * w_laser * w_laser / lambda);
  return 1.0 / (1.0 / at_h1 - 1.0 / f);
}

// The tilted plate of BS: inside it the ray runs at the refraction angle; in the tangential
// plane it acts as (L/n) (cos(incidence) / cos(refraction))^2 of air, in the sagittal plane as L/n.
struct Plate {
  double air_t, air_s;                        // the plate as lengths of air
  double along_axis, shift;                   // the ray's advance along the axis and its lateral shift
};
Plate bs_plate() {
  const double refraction = std::asin(std::sin(incidence) / n_glass);
  const double inside = plate / std::cos(refraction);
  const double ratio = std::cos(incidence) / std::cos(refraction);
  return {inside / n_glass * ratio * ratio, inside / n_glass, inside * std::cos(incidence - refraction),
          inside * std::sin(incidence - refraction)};
}

// The data lines of first_table.txt, each a map from the heading's keys (units dropped) to
// the line's texts; "lb" holds the whole label.
std::vector<std::map<std::string, std::string>> data_lines(const std::string& text) {
  const std::vector<std::string> lines = split_lines(text);
  std::vector<std::map<std::string, std::string>> out;
  if (lines.empty() || lines[0].empty() || lines[0][0] != '#') return out;
  std::vector<std::string> keys;
  for (const std::string& h : words(lines[0].substr(1))) keys.push_back(h.substr(0, h.find('[')));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(' ') == std::string::npos) continue;
    const std::vector<std::string> w = words(lines[i]);
    std::map<std::string, std::string> m;
    for (std::size_t k = 0; k < keys.size() && k < w.size(); ++k) {
      if (keys[k] != "label") {
        m[keys[k]] = w[k];
        continue;
      }
      std::string label;
      for (std::size_t j = k; j < w.size(); ++j) label += (label.empty() ? "" : " ") + w[j];
      m["lb"] = label;
    }
    out.push_back(m);
  }
  return out;
}

TEST(FirstTable, DataLinesAgreeWithGaussianOptics) {
  const ExampleRun run = run_first_table("run_data");
  ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
  const std::string text = read_file(run.dir + "/first_table.txt");
  const auto lines = data_lines(text);
  // One line per surface marked ">": the reflected beam ends first, then the branch that
  // the beam splitter's s put aside.
  ASSERT_EQ(lines.size(), 2u) << text;

  const Q lens = behind_lens();
  const Plate p = bs_plate();
  const double air = bs_to_pd_t - p.along_axis;
  struct Want {
    const char* label;
    double y2;
    Beam t, s;
  };
  const Beam at_pd_r = beam(lens + h2_to_bs + bs_to_pd_r);
  const Want want[] = {
      {"# PD_R", pd_r_y, at_pd_r, at_pd_r},
      {"# PD_T", axis_y + p.shift, beam(lens + h2_to_bs + p.air_t + air), beam(lens + h2_to_bs + p.air_s + air)},
  };
  // The file holds four significant digits.
  auto near = [](const std::string& got, double value) {
    return std::abs(std::stod(got) - value) <= 6e-4 * std::abs(value);
  };
  for (std::size_t i = 0; i < 2; ++i) {
    auto l = lines[i];
    const Want& w = want[i];
    SCOPED_TRACE(w.label);
    EXPECT_EQ(l["lb"], w.label);
    EXPECT_EQ(l["a"], "d");
    EXPECT_TRUE(near(l["power"], 0.5)) << l["power"];  // r=0.5 of the laser's 1 W
    // A plate's lateral shift is 0.05 mm below the four digits of y2 = 201.6.
    EXPECT_NEAR(std::stod(l["y2"]), w.y2, 0.06) << l["y2"];
    EXPECT_TRUE(near(l["w2t"], w.t.w)) << l["w2t"] << " want " << w.t.w;
    EXPECT_TRUE(near(l["w2s"], w.s.w)) << l["w2s"] << " want " << w.s.w;
    EXPECT_TRUE(near(l["z2t"], w.t.z)) << l["z2t"] << " want " << w.t.z;
    EXPECT_TRUE(near(l["z2s"], w.s.z)) << l["z2s"] << " want " << w.s.z;
    EXPECT_TRUE(near(l["z0t"], w.t.z0)) << l["z0t"] << " want " << w.t.z0;
  }
  // The tilted plate makes the transmitted beam astigmatic; the reflected one is not.
  EXPECT_NE(lines[1].at("w2t"), lines[1].at("w2s"));
  EXPECT_EQ(lines[0].at("w2t"), lines[0].at("w2s"));
}

// ---------------------------------------------------------------- the README

// The code blocks of the README's section "A first table", each with the last name in
// backticks on the line of text before it.
struct Block {
  std::string name, text;
};

std::string last_quoted(const std::string& line) {
  const std::size_t close = line.rfind('`');
  if (close == std::string::npos || close == 0) return "";
  const std::size_t open = line.rfind('`', close - 1);
  return open == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

std::vector<Block> readme_blocks() {
  const std::vector<std::string> lines = split_lines(read_file(std::string(SOURCE_DIR) + "/README.md"));
  std::vector<Block> blocks;
  bool in_section = false, in_block = false;
  std::string before;
  for (const std::string& line : lines) {
    if (!in_block && line.rfind("## ", 0) == 0) in_section = line == "## A first table";
    if (!in_section) continue;
    if (line.rfind("```", 0) == 0) {
      if (!in_block) blocks.push_back({last_quoted(before), ""});
      in_block = !in_block;
      continue;
    }
    if (in_block) {
      blocks.back().text += line + "\n";
    } else if (line.find_first_not_of(' ') != std::string::npos) {
      before = line;
    }
  }
  return blocks;
}

TEST(FirstTable, ReadmeShowsTheExampleAsItIs) {
  const ExampleRun run = run_first_table("run_readme");
  ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
  const std::vector<Block> blocks = readme_blocks();
  ASSERT_FALSE(blocks.empty()) << "README.md has no section \"A first table\" with code blocks";

  // Each file of the example is shown whole, under its path; the data lines as the run
  // wrote them.
  std::map<std::string, std::string> shown;
  for (const char* file : {"first_table.lqd", "main.cpp", "CMakeLists.txt"})
    shown[std::string("examples/first_table/") + file] = read_file(example_dir + "/" + file);
  shown["first_table.txt"] = read_file(run.dir + "/first_table.txt");
  std::map<std::string, int> count;
  for (const Block& b : blocks) {
    const auto it = shown.find(b.name);
    if (it == shown.end()) continue;          // a block of commands
    ++count[b.name];
    EXPECT_EQ(b.text, it->second) << "the README's copy of " << b.name << " differs";
  }
  for (const auto& [name, text] : shown) EXPECT_EQ(count[name], 1) << name << " is shown " << count[name] << " times";
}

}  // namespace
