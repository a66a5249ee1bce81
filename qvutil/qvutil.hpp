// Utility package: call trace and messages, number texts, option defaults,
// file units and process services, growable arrays, numeric tools.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvutil {

// ---------------------------------------------------------------- version
inline constexpr std::string_view version = "0.42f ";

// ---------------------------------------------------------------- units
// Standard unit numbers (the C names stdin/stdout/stderr are macros).
inline constexpr int stdin_ = 5;
inline constexpr int stdout_ = 6;
inline constexpr int stderr_ = 0;

// The one table that maps unit numbers to streams. Units 0, 5 and 6 are the
// standard streams; other numbers are files opened by callers.
bool unit_exists(int unit);            // every unit number from 0 up exists
bool unit_open(int unit);              // a stream is attached to the unit
bool unit_writable(int unit);          // a stream open for writing is attached to the unit
std::FILE* unit_stream(int unit);      // nullptr when the unit is not open
// Every write, flush and close of a unit is checked; a file that no folder holds any more
// when it is closed (its folder was removed) has failed too. A unit that fails is marked and
// never written again, and the fatal message "Write error on file '<name>'!" (or "... on
// standard output!") goes to standard error: the process ends with status 3 after the
// packages' exit routines have ended the other open documents. A unit opened with
// UnitFailure::reported_by_caller is only marked; its caller reports the failure.
enum class UnitFailure { fatal, reported_by_caller };
// Opens `path` on `unit` with an fopen mode ("r", "w", "a"); false on failure.
bool open_unit(int unit, const std::string& path, const char* mode, UnitFailure failure = UnitFailure::fatal);
// Attaches an existing stream (a test's memory stream, say); the table closes it.
void attach_unit(int unit, std::FILE* stream);
// Standard units are flushed, never closed. False when a unit written to has failed, at the
// close or before (a unit that reports its own failures learns it here).
bool close_unit(int unit);
// The name of the file open on the unit; empty for a standard unit, an attached stream or a
// unit that is not open.
std::string unit_name(int unit);
// Writes `text` to the unit; `advance` ends the record with a line end.
// False, with nothing written, when the unit is not open for writing or has failed.
bool write_record(int unit, std::string_view text, bool advance = true);
// Writes the characters as they stand (line ends included); false as write_record.
bool write_chars(int unit, std::string_view text);
bool unit_failed(int unit);            // a write, flush or close of the unit failed
// The longest record read_record takes: a longer one is cut there, the rest left unread.
inline constexpr std::size_t max_record_length = std::size_t{1} << 20;
// What read_record found at the end of the characters it gave.
enum class RecordEnd { line_end, end_of_file, cut, not_text };
// Reads one line without its line end; false at end of file or error. A record is read in
// chunks and is cut at `limit` characters, or after the chunk that holds a NUL byte (the
// source is no text); `end`, when given, says which.
bool read_record(int unit, std::string& line, std::size_t limit = max_record_length, RecordEnd* end = nullptr);
void flush_units();                    // flushes every open unit

// Exit routines of the packages that open documents: every fatal message runs them (after
// the exit routine its caller passed, and routines of a higher floor first), so that any
// fatal message ends the open documents before the process ends. Registering a routine
// again changes nothing. While a routine is registered, an allocation that fails and that no
// caller handles (an uncaught std::bad_alloc or std::length_error) is the fatal message
// "(Re)Allocation of memory failed!"; the handlers of the host are back when the last
// routine is dropped.
void at_fatal_end(void (*routine)(), int floor);
// The package's document or run has ended: its routine is taken off the list.
void drop_fatal_end(void (*routine)());

// ---------------------------------------------------------------- call trace
// Pushes `name` when present, pops when absent; `collect` switches the usage
// collection, `reset` > 0 clears the trace afterwards.
void saft(std::optional<std::string_view> name = std::nullopt, std::optional<int> collect = std::nullopt,
          std::optional<int> reset = std::nullopt);

// Pushes a routine name now and pops it on every return path.
class TraceScope {
 public:
  explicit TraceScope(std::string_view name) { saft(name); }
  ~TraceScope() { saft(); }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
};

extern const int& mnsf;                // capacity of the trace
int trace_depth();                     // safc
std::string trace_name(int level);     // safs(level), 32 characters; level 1 is the outermost

// Clock of the usage collection: a count, ticks per second and the largest count.
struct ClockReading {
  std::int64_t count;
  std::int64_t rate;
  std::int64_t max;
};
using UsageClock = ClockReading (*)();
void set_usage_clock(UsageClock clock);  // nullptr restores the system clock
ClockReading read_usage_clock();
struct UsageEntry {
  std::string name;                    // 32 characters
  int calls;
  std::int64_t ticks;
};
std::vector<UsageEntry> usage_table(); // sftn, sfnc, sftt of entries 1..nsft
bool collecting();                     // colt
// Prints the calls and times per routine collected so far (only routines whose names hold
// one of the first five words of list; a blank list: only the total), then frees the tables.
void sf_usage(std::optional<std::string_view> list = std::nullopt);
// Prints the label, then the memory figures of the process from the tools top and ps.
void mem_usage(std::string_view label);

// ---------------------------------------------------------------- messages
extern int& u_norm;                    // default unit of notes
extern int& u_werm;                    // default unit of warnings, errors and fatal messages
extern int& rc;                        // status of the last allocation or format reading

using ExitRoutine = void (*)();
// Message kinds: 0 note, 1 warning, 2 error, 3 fatal (ends the process with status 3). A
// fatal message that comes while an earlier one is ending the process is written and
// returns: the earlier one ends the process when the exit routines are done.
// Standard output is flushed before a warning, error or fatal message, so that a log of both
// streams reads in the order of events.
void msg(int kind, std::string_view text, std::optional<int> unit = std::nullopt, ExitRoutine proc = nullptr,
         std::optional<bool> quiet = std::nullopt, std::optional<std::string_view> advance = std::nullopt);

// Terminal emphasis of messages: the headers of warnings, errors and fatal messages carry the
// bell and bold, and a message text may hold these codes too. They reach a stream only where
// it is a terminal; in files and pipes they are left out and the text is otherwise the same.
inline constexpr std::string_view bold = "\x1b[1m";
inline constexpr std::string_view plain = "\x1b[m";  // back to plain text
inline constexpr std::string_view bell = "\a";

// ---------------------------------------------------------------- number texts
// Results are 64 characters, left-aligned and blank-padded.
std::string r2c(double x, std::optional<std::string_view> fmt = std::nullopt,
                std::optional<std::string_view> deffmt = std::nullopt);
std::string i2c(int n, std::optional<std::string_view> fmt = std::nullopt,
                std::optional<std::string_view> deffmt = std::nullopt);
std::string r2ch(double x, std::optional<std::string_view> fmt = std::nullopt,
                 std::optional<std::string_view> deffmt = std::nullopt);
std::string i2ch(int n, std::optional<std::string_view> fmt = std::nullopt,
                 std::optional<std::string_view> deffmt = std::nullopt);
inline std::string n2c(double x, std::optional<std::string_view> fmt = std::nullopt,
                       std::optional<std::string_view> deffmt = std::nullopt) {
  return r2ch(x, fmt, deffmt);
}
inline std::string n2c(int n, std::optional<std::string_view> fmt = std::nullopt,
                       std::optional<std::string_view> deffmt = std::nullopt) {
  return i2ch(n, fmt, deffmt);
}
std::string c2u(std::string_view s);
std::string c2l(std::string_view s);

// Text helpers shared by the packages.
std::string_view trim_right(std::string_view s);   // without trailing blanks
std::string pad_to(std::string_view s, std::size_t n);  // cut or blank-padded to n

// ---------------------------------------------------------------- option defaults
int optint(std::optional<int> x = std::nullopt, std::optional<int> d = std::nullopt);
double optreal(std::optional<double> x = std::nullopt, std::optional<double> d = std::nullopt);
bool optlog(std::optional<bool> x = std::nullopt, std::optional<bool> d = std::nullopt);
bool optsw(std::optional<int> x = std::nullopt, std::optional<bool> d = std::nullopt);
int optchar(std::optional<std::string_view> s = std::nullopt, std::optional<std::string_view> sset = std::nullopt,
            std::optional<std::string_view> sub = std::nullopt, std::optional<std::string_view> vset = std::nullopt,
            std::optional<int> d = std::nullopt);

// ---------------------------------------------------------------- process services
std::string env(std::string_view name, std::optional<std::string_view> default_ = std::nullopt);  // 160 chars
std::string arg(int n, std::optional<std::string_view> default_ = std::nullopt);                  // 128 chars
// Called by a program's main; without it arg reads the process's own command line.
void set_command_line(int argc, const char* const* argv);
int gun(std::optional<int> start = std::nullopt, std::optional<int> end = std::nullopt);
int findel(std::string_view s, std::string_view sub);
std::string dtz(std::optional<bool> update = std::nullopt);  // 28 chars

// ---------------------------------------------------------------- growable arrays
// A vector with explicit inclusive bounds; it may be unallocated.
template <class T>
class BoundedVector {
 public:
  bool allocated() const { return allocated_; }
  int lbound() const { return lb_; }
  int ubound() const { return ub_; }
  int size() const { return ub_ >= lb_ ? ub_ - lb_ + 1 : 0; }
  T& operator()(int i) { return data_[static_cast<std::size_t>(i - lb_)]; }
  const T& operator()(int i) const { return data_[static_cast<std::size_t>(i - lb_)]; }
  void release() {
    data_.reset();
    allocated_ = false;
    lb_ = 1;
    ub_ = 0;
  }
  // Makes a new allocated vector lb..ub with every element set to fill.
  void allocate(int lb, int ub, const T& fill) {
    std::size_t n = ub >= lb ? static_cast<std::size_t>(ub - lb) + 1 : 0;
    const std::size_t old = allocated_ ? static_cast<std::size_t>(std::max(ub_ - lb_ + 1, 1)) : 0;
    // The same number of elements keeps its storage: stores reset this way per record.
    if (old != std::max<std::size_t>(n, 1)) data_ = std::make_unique<T[]>(n == 0 ? 1 : n);
    for (std::size_t i = 0; i < n; ++i) data_[i] = fill;
    lb_ = lb;
    ub_ = ub;
    allocated_ = true;
  }

 private:
  std::unique_ptr<T[]> data_;
  int lb_ = 1, ub_ = 0;
  bool allocated_ = false;
};

// A matrix with explicit inclusive bounds per dimension; it may be unallocated.
template <class T>
class BoundedMatrix {
 public:
  bool allocated() const { return allocated_; }
  int lbound(int dim) const { return dim == 1 ? lb1_ : lb2_; }
  int ubound(int dim) const { return dim == 1 ? ub1_ : ub2_; }
  int extent(int dim) const {
    int lb = lbound(dim), ub = ubound(dim);
    return ub >= lb ? ub - lb + 1 : 0;
  }
  T& operator()(int i, int j) { return data_[index(i, j)]; }
  const T& operator()(int i, int j) const { return data_[index(i, j)]; }
  void release() {
    data_.reset();
    allocated_ = false;
    lb1_ = lb2_ = 1;
    ub1_ = ub2_ = 0;
  }
  void allocate(int lb1, int ub1, int lb2, int ub2, const T& fill) {
    const std::size_t old =
        allocated_ ? std::max<std::size_t>(static_cast<std::size_t>(extent(1)) * static_cast<std::size_t>(extent(2)), 1)
                   : 0;
    lb1_ = lb1, ub1_ = ub1, lb2_ = lb2, ub2_ = ub2;
    std::size_t n = static_cast<std::size_t>(extent(1)) * static_cast<std::size_t>(extent(2));
    // The same number of elements keeps its storage: stores reset this way per record.
    if (old != std::max<std::size_t>(n, 1)) data_ = std::make_unique<T[]>(n == 0 ? 1 : n);
    for (std::size_t i = 0; i < n; ++i) data_[i] = fill;
    allocated_ = true;
  }

 private:
  std::size_t index(int i, int j) const {  // first index runs fastest
    return static_cast<std::size_t>(i - lb1_) +
           static_cast<std::size_t>(extent(1)) * static_cast<std::size_t>(j - lb2_);
  }
  std::unique_ptr<T[]> data_;
  int lb1_ = 1, ub1_ = 0, lb2_ = 1, ub2_ = 0;
  bool allocated_ = false;
};

// Texts of a fixed element length.
struct CharArray : BoundedVector<std::string> {
  explicit CharArray(std::size_t len = 1) : length(len) {}
  std::size_t length;
};

using IntVector = BoundedVector<int>;
using RealVector = BoundedVector<double>;
using LogVector = BoundedVector<bool>;
using ComplexVector = BoundedVector<std::complex<double>>;
using IntMatrix = BoundedMatrix<int>;
using RealMatrix = BoundedMatrix<double>;
using LogMatrix = BoundedMatrix<bool>;
using ComplexMatrix = BoundedMatrix<std::complex<double>>;

// Reallocate to new bounds: fill, copy the overlap, release `old`.
IntVector alloc_iv(IntVector& old, std::optional<int> ub = std::nullopt, std::optional<int> lb = std::nullopt,
                   std::optional<int> fill = std::nullopt);
RealVector alloc_rv(RealVector& old, std::optional<int> ub = std::nullopt, std::optional<int> lb = std::nullopt,
                    std::optional<double> fill = std::nullopt);
LogVector alloc_lv(LogVector& old, std::optional<int> ub = std::nullopt, std::optional<int> lb = std::nullopt,
                   std::optional<bool> fill = std::nullopt);
ComplexVector alloc_cv(ComplexVector& old, std::optional<int> ub = std::nullopt,
                       std::optional<int> lb = std::nullopt,
                       std::optional<std::complex<double>> fill = std::nullopt);
CharArray alloc_ca(CharArray& old, std::optional<int> ub = std::nullopt, std::optional<int> lb = std::nullopt,
                   std::optional<std::string_view> fill = std::nullopt);

struct MatrixBounds {
  std::optional<int> ub1{}, ub2{}, lb1{}, lb2{};  // {}: designated initializers may leave any out
};
IntMatrix alloc_im(IntMatrix& old, const MatrixBounds& b = {}, std::optional<int> fill = std::nullopt);
RealMatrix alloc_rm(RealMatrix& old, const MatrixBounds& b = {}, std::optional<double> fill = std::nullopt);
LogMatrix alloc_lm(LogMatrix& old, const MatrixBounds& b = {}, std::optional<bool> fill = std::nullopt);
ComplexMatrix alloc_cm(ComplexMatrix& old, const MatrixBounds& b = {},
                       std::optional<std::complex<double>> fill = std::nullopt);

// ---------------------------------------------------------------- numeric tools
extern double& s_rd;                   // half the default relative tolerance

bool less(double a, double b, std::optional<double> rd = std::nullopt, std::optional<double> set = std::nullopt);
bool equal(double a, double b, std::optional<double> rd = std::nullopt, std::optional<double> set = std::nullopt);
double round(double x, std::optional<int> nsig = std::nullopt, std::optional<int> ndec = std::nullopt);

inline constexpr double two_pi = 2 * std::numbers::pi;
// Radians per degree: an angle in degrees times degree is in radians, one in radians
// divided by degree is in degrees.
inline constexpr double degree = std::numbers::pi / 180;
// Magnitudes at or below this count as zero where a length, a factor or a logarithm must not
// vanish (the packages' guards of divisions and logarithms).
inline constexpr double tiny = 1e-32;
double wrap_s(double x, std::optional<double> period = std::nullopt, std::optional<double> centre = std::nullopt);
std::vector<double> wrap_v(const std::vector<double>& v, std::optional<double> period = std::nullopt,
                           std::optional<double> centre = std::nullopt);
RealMatrix wrap_m(const RealMatrix& m, std::optional<double> period = std::nullopt,
                  std::optional<double> centre = std::nullopt);

struct UnwrapVArgs {
  std::optional<double> period{}, offset{};
  std::optional<int> start{};
  LogVector* mask = nullptr;           // in and out; used when allocated
};
std::vector<double> unwrap_v(const std::vector<double>& v, const UnwrapVArgs& a = {});
struct UnwrapMArgs {
  std::optional<double> period{}, offset{};
  std::optional<int> i0{}, j0{};
  LogMatrix* mask = nullptr;           // in and out; used when allocated
};
RealMatrix unwrap_m(const RealMatrix& m, const UnwrapMArgs& a = {});

// Brent's minimum search in reverse communication: true when the search is over.
struct MinimumArgs {
  std::optional<double> xl{}, xu{}, tol{};
  std::optional<int> maxit{};
  int* rc = nullptr;                   // receives the status when given
};
bool minimum(double& x, double f, const MinimumArgs& a = {});

// Evenly or geometrically spaced values; v must hold npt values.
struct VectorArgs {
  std::optional<double> end{};
  double* step = nullptr;              // in and out
  std::optional<int> exp{}, mid{};
};
void vector(std::span<double> v, int npt, double beg, const VectorArgs& a = {});

// Scale, rotate counter-clockwise, then shift a set of points (x, y).
struct AffineArgs {
  std::optional<double> sx{}, sy{}, angle{}, dx{}, dy{};
};
void affine(std::span<std::array<double, 2>> out, int npt, std::span<const std::array<double, 2>> in,
            const AffineArgs& a = {});

}  // namespace qvutil
