// Test helpers for plot-package work done in a child process: expectations that fail in
// the child fail the parent's test with their text, and the package's messages of a
// stretch of calls are collected from file units.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "qvutil/qvutil.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/ps_capture.hpp"
#include "tests/support/support.hpp"

namespace test_support {

// Ends the child with status 1 when one of its expectations failed, after writing their
// texts to standard error (which the parent's death-test check shows).
inline void end_child_on_failure() {
  const testing::TestResult* r = testing::UnitTest::GetInstance()->current_test_info()->result();
  if (!r->Failed()) return;
  for (int i = 0; i < r->total_part_count(); ++i) {
    const testing::TestPartResult& p = r->GetTestPartResult(i);
    if (p.failed()) std::fprintf(stderr, "%s:%d: %s\n", p.file_name() ? p.file_name() : "?", p.line_number(), p.message());
  }
  std::fflush(stderr);
  std::_Exit(1);
}

// Runs work in a fresh process (directory <prefix>_<name>, HOME its folder "home") with the
// document d/t.ps open; the document is ended and rendered with Ghostscript afterwards.
inline void with_document(const std::string& name, const std::function<void(PsCapture&)>& work,
                          const std::function<void(const std::string& home)>& prepare_home = nullptr) {
  ChildSetup setup;
  setup.dir = fresh_dir(name);
  setup.home = setup.dir + "/home";
  in_fresh_process(setup, [&] {
    if (prepare_home) prepare_home(setup.home);
    PsCapture doc("d", "t");
    work(doc);
    doc.close();
    EXPECT_RENDERS(doc.path());
    end_child_on_failure();
  });
}

// Messages that a stretch of calls writes: notes and the other kinds, each sent to a file
// unit of its own for the time of the calls (what the terminal would otherwise get).
struct Messages {
  std::string notes, others;
};
// The files are named by the process, so that tests running at once in one folder keep
// their messages apart.
inline Messages messages_of(const std::function<void()>& work) {
  const int saved_norm = qvutil::u_norm, saved_werm = qvutil::u_werm;
  const std::string pid = std::to_string(::getpid());
  const std::string notes = "notes_" + pid + ".txt", others = "others_" + pid + ".txt";
  qvutil::open_unit(77, notes, "w");
  qvutil::open_unit(78, others, "w");
  qvutil::u_norm = 77;
  qvutil::u_werm = 78;
  work();
  qvutil::u_norm = saved_norm;
  qvutil::u_werm = saved_werm;
  qvutil::close_unit(77);
  qvutil::close_unit(78);
  Messages m{read_file(notes), read_file(others)};
  std::remove(notes.c_str());
  std::remove(others.c_str());
  return m;
}

}  // namespace test_support
