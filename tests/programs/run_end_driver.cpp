// A small program whose run meets one failure that a test cannot bring about from outside:
// memory that runs out inside a drawing routine, or the output folder removed while the run
// writes into it. The case is the first argument; the program runs in the current folder.
//
//   text_without_memory    a document, then ps_text with a 50 MB text under an address-space
//                          limit that leaves no room for a copy of it
//   page_folder_removed    a document in the folder "out", which is removed before ps_exit; the
//                          document's bytes are saved to "rescued.ps" when the process ends
//   data_folder_removed    a layout run whose data file lies in "out", removed before lq_exit
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace {

// The address space in use now, plus `room` bytes; false when the limit cannot be set.
bool limit_address_space(std::size_t room) {
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
  return pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

int text_without_memory() {
  qvplot::ps_init({.fileout = "t"});
  qvplot::ps_frame(1, 0.0, 0.0, 200.0, 100.0);
  qvplot::ps_line(1, {.x1 = 10.0, .y1 = 10.0, .x2 = 100.0, .y2 = 50.0});
  const std::string text(std::size_t{50} << 20, 'a');
  if (!limit_address_space(std::size_t{64} << 20)) return 2;
  qvplot::ps_text(0, {.text = text, .xl = 20.0, .yb = 20.0});
  qvplot::ps_exit();
  return 0;
}

// The document written into a folder that is gone: read through a descriptor kept open.
int kept = -1;
void rescue() {
  const int to = ::open("rescued.ps", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char buf[4096];
  ssize_t n = 0;
  ::lseek(kept, 0, SEEK_SET);
  while (to >= 0 && (n = ::read(kept, buf, sizeof buf)) > 0)
    if (::write(to, buf, static_cast<std::size_t>(n)) != n) break;
  if (to >= 0) ::close(to);
}

int page_folder_removed() {
  std::filesystem::create_directory("out");
  qvplot::ps_init({.fileout = "out/t"});
  qvplot::ps_frame(1, 0.0, 0.0, 200.0, 100.0);
  qvplot::ps_line(1, {.x1 = 10.0, .y1 = 10.0, .x2 = 100.0, .y2 = 50.0});
  kept = ::open("out/t.ps", O_RDONLY);
  if (kept < 0 || std::atexit(rescue) != 0) return 2;
  std::filesystem::remove_all("out");
  qvplot::ps_exit();
  return 0;
}

int data_folder_removed() {
  std::filesystem::create_directory("out");
  lucetra::lq_init({.units = "mm", .psout = "t"});
  lucetra::lq_frame(-50.0, -50.0, 150.0, 50.0, {.scale = 1.0});
  lucetra::input_c(std::vector<std::string>{"b 0., 0., 0.3, p=1. # laser", "c d, 100., 0., rd=10. # D >"});
  lucetra::lq_trace(std::nullopt, "out/data.txt");
  lucetra::lq_beam({});
  lucetra::lq_surf({});
  std::filesystem::remove_all("out");
  lucetra::lq_exit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qvutil::set_command_line(argc, argv);
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "text_without_memory") return text_without_memory();
  if (what == "page_folder_removed") return page_folder_removed();
  if (what == "data_folder_removed") return data_folder_removed();
  return 2;
}
