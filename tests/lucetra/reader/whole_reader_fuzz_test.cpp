// Mutated component data through the whole reader, into the stores (with includes
// of fixture files, which stay whole): each block
// is read by input_c in a child process of its own, which must end normally or
// with a fatal message (status 3), never with a signal, a sanitizer report or a
// hang. LAYOUT_FUZZ_SECONDS sets the length of the run (default a short one).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"
#include "tests/support/line_mutation.hpp"

namespace {

const std::vector<std::string> corpus = {
    "b -2815.,  304.8,  2.1, 3.27, 0.   # Input beam",
    "d @a,  0.,  0.,  rd=25.4,  ag=0., c=cc, r=rr #Mirror@lc9,-7",
    "+ t, dx=9.5, da=180.0",
    "h t, 1., 2., 3., rc=-50., m=2",
    "c t, 0., 0., 5., r1=0.3<90, t-12=0.7, rct=2*(a+3)/n",
    "c rt, 10., 0., rd=5., r+1=0.2, r-1=0.2, r05=0.1, gf=1000.",
    "i mirror, 725.0, 508.0, 46.6   % a=r   # M4 >>@cc35,25",
    "I mirror, mag=2",
    "i nothing_here.lqd, 1., 2.",
    "x n=2, rix=[1.45, 1.5], abs=(/0.01/), rgb=[1,0.8,0.8], uni='mm deg', pri='rs s2'",
    "p a=str, cc=0., rr=1.0, n=3",
    "o 1., , 3.",
    "o xr=5.",
    "b x=2**3**2, y=-(1+2, w=1e-3, p=4, m=n*2",
    "b 0., 0., wt=1e-3",
    "e",
    "d t, 0., 0., rd=12.7, f=100. # L1",
    "+ t, dm=5.",
    "+ t, dx=5., pp=2, ft=50.",
    "d t, 0., 0., rd=5., ct=0.01, fs=-80. # L2",
    "c rc, 0., 0., rd=1., dtu=0.25, mct=2, nic=5 # C1",
    "x uni=cm, lam=1e-4, n=0, tlc=[1e-3, 2e-3], rix=[1.5,]",
    "x pri='', wri='rs s2', acs=a, dsc=3, icc=2, rgb=[1,0.8,0.8]",
    "x nop=, uni='mm rad'",
    "p q=1.5, s=str, b=, h=5/2, w=3*2",
    "I mp % a=r, cc=2*cc",
    "i mp % t, 0.5 # M1 >",
    "i mp, 1., 2., 45., 2. % a=t,",
    "o 10., 0., 90.",
    "o yo=2.",
};

// Includes of fixture files, never mutated, so that the driver opens no other file.
const std::string data_dir = std::string(TEST_DATA_DIR) + "/reader/data/";
const std::vector<std::string> file_includes = {
    "i " + data_dir + "part.lqd",
    "I " + data_dir + "part.lqd, 1., 2., 30. % q=2.5",
    "i " + data_dir + "lens_pair.lqd, 0., 0., 0., 2.",
    "i " + data_dir + "leaf.lqd, xo=5., mag=3.",
};

// Characters that mean something to the language, and a few that do not.
const std::string alphabet = "bcdehiIopx+-*/()[]<>,=#%!@'\" \t\r.0123456789eEdD_aznrt$\x7f\x01";

std::string mutate(const std::string& s, std::mt19937& rng) {
  return test_support::mutate_line(s, rng, {.alphabet = alphabet, .min_edits = 0, .max_edits = 5, .stretch = 8});
}

// Lines per block: enough for components, includes and origins to interact.
constexpr int block_lines = 40;
// A child that takes longer than this has hung.
constexpr unsigned child_seconds = 20;
// Blocks of the short run, when no duration is set.
constexpr int short_run_blocks = 150;

// The child: a layout run with a few bindings, then the block.
[[noreturn]] void read_block(const std::vector<std::string>& block, const std::string& err_path) {
  alarm(child_seconds);
  const int null = ::open("/dev/null", O_RDWR);
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(err, 2);
  static std::vector<std::string> mirror = {lucetra::fixed_text("d rt, 0., 0., rd=2.", 128),
                                            lucetra::fixed_text("+ t", 128), lucetra::fixed_text("i mirror", 128)};
  lucetra::lq_init({.plot = 0});
  lucetra::bind_r("a", 2.5);
  lucetra::bind_r("cc", 0.01);
  lucetra::bind_r("rr", 0.5);
  lucetra::bind_i("n", 3);
  lucetra::bind_a("a", "rt");
  lucetra::bind_c("mirror", mirror);
  // A reusable description with parameters.
  static std::vector<std::string> mp = {lucetra::fixed_text("p a=str, cc=0., rr=1.0", 128),
                                        lucetra::fixed_text("c @a, 0., 0., rd=2., c=cc, r=rr # P", 128)};
  lucetra::bind_c("mp", mp);
  lucetra::input_c(block);
  std::fflush(nullptr);
  std::_Exit(0);
}

TEST(WholeReaderFuzz, MutatedBlocksEndNormallyOrFatally) {
  const char* env = std::getenv("LAYOUT_FUZZ_SECONDS");
  const double seconds = env != nullptr ? std::atof(env) : 0.0;
  const auto start = std::chrono::steady_clock::now();
  const std::string dir = test_support::fresh_dir("whole_reader_fuzz");
  const std::string err_path = dir + "/stderr.txt";
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<std::size_t> pick(0, corpus.size() - 1);
  int blocks = 0, fatal = 0;
  // Bounded by the block count of the short run, or by the time asked for.
  while (seconds > 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds
                     : blocks < short_run_blocks) {
    std::vector<std::string> block;
    // Most lines stay whole, so that a block reads on past its first fault.
    for (int i = 0; i < block_lines; ++i) {
      if (rng() % 10 == 0) {
        block.push_back(file_includes[rng() % file_includes.size()]);
        continue;
      }
      block.push_back(rng() % 4 == 0 ? mutate(corpus[pick(rng)], rng) : corpus[pick(rng)]);
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) read_block(block, err_path);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ++blocks;
    const bool ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) ++fatal;
    if (!ok) {
      std::string lines;
      for (const auto& l : block) lines += l + "\n";
      FAIL() << "block " << blocks << " ended with status " << status << "\n"
             << test_support::read_file(err_path) << "\nlines:\n"
             << lines;
    }
  }
  std::printf("%d blocks, %d ended by a fatal message\n", blocks, fatal);
  EXPECT_GT(fatal, 0);           // the mutations reach the fatal paths
  EXPECT_LT(fatal, blocks);      // and blocks that read to their end
}

}  // namespace
