// Exporter files that were opened but could not be written in full: a full disk (/dev/full)
// and a folder removed during the export. Each is the exporter's write error, the half file is
// removed, and the run goes on to a page that renders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lucetra/export/detail/generated_file.hpp"
#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/support.hpp"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> layout = {
    "b 0., 0., 0.3, p=1. # laser",
    "c t, 100., 0., rd=10. # M1",
    "c d, 200., 0., rd=10. # D",
};

// In the child: a stand-in kat on PATH whose version call removes the folder "out", which the
// export has opened its file in by then; no vqcr.
void kat_that_removes_the_folder() {
  fs::create_directories("bin");
  test_support::write_file("bin/kat", "#!/bin/sh\nrm -rf out\necho 'FINESSE 2.0 (4000) test'\n");
  ::chmod("bin/kat", 0755);
  ::setenv("PATH", (fs::absolute("bin").string() + ":/usr/bin:/bin").c_str(), 1);
  ::unsetenv("KATINI");
}

TEST(ExportWriteErrors, AFileThatCannotBeWrittenIsAWriteErrorAndIsRemoved) {
  struct Case {
    const char* what;
    const char* file;                  // the name the export writes
    std::function<void()> prepare;
    std::function<void()> exporter;
    const char* error;
  };
  const Case cases[] = {
      {"FINESSE file on a full disk", "w.kat", [] { fs::create_symlink("/dev/full", "w.kat"); },
       [] { lucetra::finesse_c({.cmds = std::vector<std::string>{"noxaxis"}, .file = "w"}); },
       "Write error on file \"w.kat\"!  LQ_FINESSE skipped."},
      {"Vorquel program on a full disk", "v.f90", [] { fs::create_symlink("/dev/full", "v.f90"); },
       [] { lucetra::lq_vq({.file = "v"}); }, "Write error on file \"v.f90\"!  LQ_VQ skipped."},
      {"FINESSE file whose folder is removed", "out/x.kat",
       [] {
         fs::create_directories("out");
         kat_that_removes_the_folder();
       },
       [] { lucetra::finesse_c({.file = "out/x"}); }, "Write error on file \"out/x.kat\"!  LQ_FINESSE skipped."},
  };
  for (const auto& c : cases) {
    const auto child = test_support::run_layout_child("write_error", [&] {
      ::setenv("PATH", "/nonexistent", 1);
      c.prepare();
      lucetra::lq_init({.units = "mm", .psout = "t"});
      lucetra::lq_frame(-50.0, -50.0, 250.0, 50.0, {.scale = 0.5});
      const auto m = test_support::messages_of([] {
        lucetra::input_c(layout);
        lucetra::lq_trace();
      });
      const auto e = test_support::messages_of(c.exporter);
      EXPECT_NE(e.others.find(c.error), std::string::npos) << c.what << "\n" << e.others;
      EXPECT_EQ(e.others.find("cannot be opened for writing"), std::string::npos) << c.what;
      std::error_code ec;
      EXPECT_FALSE(fs::exists(fs::symlink_status(c.file, ec))) << c.what;  // the half file is gone
      lucetra::lq_surf({});
      lucetra::lq_exit();
    });
    EXPECT_RENDERS(child.dir + "/t.ps");
  }
}

// The file of either exporter finds a folder removed while it was written at its close.
TEST(ExportWriteErrors, AGeneratedFileWithoutAFolderHasFailed) {
  test_support::run_layout_child("generated_file_lost", [] {
    lucetra::lq_init({.plot = 0});
    fs::create_directories("gone");
    lucetra::detail::GeneratedFile out;
    ASSERT_TRUE(out.open("gone/p.f90"));
    out.line("Program p");
    fs::remove_all("gone");
    EXPECT_FALSE(out.close());

    ASSERT_TRUE(out.open("kept.f90"));
    out.line("Program p");
    EXPECT_TRUE(out.close());
    EXPECT_EQ(test_support::read_file("kept.f90"), "Program p\n");
    lucetra::lq_exit();
  });
}

}  // namespace
