// Test helper of the plot package: a document in a fresh directory and the PostScript that
// one stretch of calls writes into it, as tokens.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvplot/detail/state.hpp"
#include "qvplot/detail/writer.hpp"
#include "qvplot/document.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/support.hpp"

namespace test_support {

class PsCapture {
 public:
  // Opens the document <dir>/<name>.ps, dir made fresh under the working directory; the name
  // is relative, so that it stays within the package's 32 characters of a file name.
  PsCapture(const std::string& dir, const std::string& name) {
    fresh_dir(dir);
    path_ = dir + "/" + name + ".ps";
    qvplot::PsInitArgs init;
    init.fileout = dir + "/" + name;
    qvplot::ps_init(init);
  }

  const std::string& path() const { return path_; }

  // Everything written so far reaches the file; later output is what `since` returns.
  void mark() { mark_ = size(); }
  std::string since() {
    const std::size_t end = size();
    const std::string all = read_file(path_);
    return all.substr(mark_, end - mark_);
  }
  std::vector<std::string> tokens_since() { return ps_tokens(since()); }

  // Ends the document; the file is then complete.
  void close() { qvplot::ps_exit(); }

 private:
  std::size_t size() {
    qvplot::detail::end_ps_line();
    std::fflush(qvutil::unit_stream(qvplot::detail::state().out_ps));
    return static_cast<std::size_t>(std::filesystem::file_size(path_));
  }

  std::string path_;
  std::size_t mark_ = 0;
};

// Base of the fixtures that draw into one captured document per test; the finished
// document must render.
class CapturedDocumentTest : public testing::Test {
 protected:
  // The document's folder is the prefix followed by the test's name.
  void open_document(const std::string& prefix, const std::string& name) {
    doc_ = std::make_unique<PsCapture>(prefix + testing::UnitTest::GetInstance()->current_test_info()->name(), name);
  }
  void TearDown() override {
    doc_->close();
    EXPECT_RENDERS(doc_->path());
  }
  // The tokens that one stretch of calls writes.
  std::vector<std::string> tokens(const std::function<void()>& draw) {
    doc_->mark();
    draw();
    return doc_->tokens_since();
  }
  std::unique_ptr<PsCapture> doc_;
};

// A token stream written as one line, for comparisons and failure messages.
inline std::string joined(const std::vector<std::string>& tokens) {
  std::string s;
  for (const auto& t : tokens) s += (s.empty() ? "" : " ") + t;
  return s;
}

// The tokens of a PostScript text written as it would appear in the file.
inline std::string tokens_of(const std::string& ps) { return joined(ps_tokens(ps)); }

}  // namespace test_support
