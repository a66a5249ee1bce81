// A folder of the benchmark's own under the temporary folder, made on first use and
// removed with everything in it when the program ends, so that the files a benchmark
// writes do not stay behind. HOME points at it: no user defaults file is read.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench_support {

class BenchDir {
 public:
  explicit BenchDir(const std::string& stem) {
    std::string templ = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    path_ = templ;
    ::setenv("HOME", path_.c_str(), 1);
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The program's one folder; the stem names it, followed by a unique suffix.
inline const std::filesystem::path& bench_dir(const std::string& stem) {
  static const BenchDir dir(stem);
  return dir.path();
}

}  // namespace bench_support
