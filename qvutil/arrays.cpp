// Growable arrays: reallocation to new bounds, keeping the elements the old and new bounds share.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

#include "qvutil/qvutil.hpp"

namespace qvutil {

namespace {

// Moves a vector or matrix to new index bounds: a fresh array is set to the fill value, the
// elements at indices both shapes share are copied over, the old array is released and the fresh
// one is returned. The public functions choose the element type, the default fill and the text of
// the fatal message; two templates, one for vectors and one for matrices, do the work. The outcome
// is left in the shared rc, 0 or 5014. The old array is given up only once the new one exists.
constexpr int alloc_failed = 5014;

// Number of elements of one dimension lb..ub; 0 when ub < lb.
std::int64_t count_of(int lb, int ub) {
  // Widened before the subtraction, since the span can pass the int range: -2147483648..2147483647
  // counts 4294967296.
  return ub >= lb ? static_cast<std::int64_t>(ub) - lb + 1 : 0;
}

// A shape the arrays can hold: each extent fits an int (the arrays count in int)
// and the whole fits one object.
template <class T>
bool representable(std::int64_t n1, std::int64_t n2 = 1) {
  // Tested first, so that the product below stays under 2^62 and cannot wrap in 64 bits.
  if (n1 > INT_MAX || n2 > INT_MAX) return false;
  auto limit = static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(T);
  return static_cast<std::uint64_t>(n1) * static_cast<std::uint64_t>(n2) <= limit;
}

// The bounds the family reads from an old array: its own when allocated (1 and 0 when
// it is empty), 1 and 1 when it is not.
template <class A>
void old_bounds(const A& old, int& lb, int& ub) {
  if (!old.allocated()) {
    // With no bounds given, an array not yet allocated thus becomes 1..1, one element holding the
    // fill.
    lb = ub = 1;
  } else if (old.size() == 0) {
    lb = 1;
    ub = 0;
  } else {
    lb = old.lbound();
    ub = old.ubound();
  }
}

template <class T>
bool allocate_vector(BoundedVector<T>& v, int lb, int ub, const T& fill) {
  // A shape that cannot be held is reported like exhausted memory, without attempting the
  // allocation.
  if (!representable<T>(count_of(lb, ub))) return false;
  try {
    v.allocate(lb, ub, fill);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

template <class T>
void copy_overlap(BoundedVector<T>& to, const BoundedVector<T>& from) {
  if (from.size() == 0 || to.size() == 0) return;
  std::int64_t lo = std::max(from.lbound(), to.lbound());
  std::int64_t hi = std::min(from.ubound(), to.ubound());
  // The counter has 64 bits because an int would overflow on the last increment when hi is
  // 2147483647. Old 1..5 and new 3..8 copy 3..5, while 6..8 keep the fill.
  for (std::int64_t i = lo; i <= hi; ++i) to(static_cast<int>(i)) = from(static_cast<int>(i));
}

// The common steps of the vector members; `fail_text` is the member's fatal message.
template <class T, class V>
void realloc_vector(V& fresh, V& old, std::optional<int> ub, std::optional<int> lb, const T& fill,
                    const char* fail_text) {
  int old_lb, old_ub;
  old_bounds(old, old_lb, old_ub);
  // Each absent bound is taken from the old array by itself: old 3..7 with only ub = 10 gives
  // 3..10.
  int new_lb = lb.value_or(old_lb);
  int new_ub = ub.value_or(old_ub);
  if (!allocate_vector<T>(fresh, new_lb, new_ub, fill)) {
    rc = alloc_failed;
    msg(3, fail_text);
    // The fatal message exits the process unless another one is already ending it; then control
    // comes back here, with the old array untouched.
    return;
  }
  rc = 0;
  if (old.allocated()) {
    copy_overlap<T>(fresh, old);
    // Released after the copy, so both arrays occupy memory while the elements move.
    old.release();
  }
}

template <class T>
BoundedMatrix<T> realloc_matrix(BoundedMatrix<T>& old, const MatrixBounds& b, const T& fill,
                                const char* fail_text) {
  // Absent bounds are 1, whatever the old matrix had.
  int lb1 = b.lb1.value_or(1), ub1 = b.ub1.value_or(1);
  // With only ub1 = 4 given the result is 4 by 1, so an old matrix 1..4 by 1..6 keeps just the
  // elements whose second index is 1.
  int lb2 = b.lb2.value_or(1), ub2 = b.ub2.value_or(1);
  BoundedMatrix<T> fresh;
  bool ok = representable<T>(count_of(lb1, ub1), count_of(lb2, ub2));
  if (ok) {
    try {
      fresh.allocate(lb1, ub1, lb2, ub2, fill);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok) {
    rc = alloc_failed;
    msg(3, fail_text);
    return fresh;
  }
  rc = 0;
  if (old.allocated()) {
    // An empty matrix on either side shares nothing; the loops are skipped, but the old one is
    // still released.
    if (old.extent(1) > 0 && old.extent(2) > 0 && fresh.extent(1) > 0 && fresh.extent(2) > 0) {
      // The dimensions are intersected separately: old 1..3 by 1..3 and new 2..5 by 1..2 keep i =
      // 2..3 and j = 1..2.
      std::int64_t ilo = std::max(old.lbound(1), lb1), ihi = std::min(old.ubound(1), ub1);
      std::int64_t jlo = std::max(old.lbound(2), lb2), jhi = std::min(old.ubound(2), ub2);
      for (std::int64_t j = jlo; j <= jhi; ++j)
        for (std::int64_t i = ilo; i <= ihi; ++i)
          fresh(static_cast<int>(i), static_cast<int>(j)) = old(static_cast<int>(i), static_cast<int>(j));
    }
    old.release();
  }
  return fresh;
}

}  // namespace

// After a success the old vector has been released, and the elements kept live on only in the
// result.
IntVector alloc_iv(IntVector& old, std::optional<int> ub, std::optional<int> lb, std::optional<int> fill) {
  TraceScope trace("ALLOC_IV");
  IntVector fresh;
  realloc_vector<int>(fresh, old, ub, lb, fill.value_or(0), "(Re)Allocation of integer vector failed!");
  return fresh;
}

RealVector alloc_rv(RealVector& old, std::optional<int> ub, std::optional<int> lb, std::optional<double> fill) {
  TraceScope trace("ALLOC_RV");
  RealVector fresh;
  realloc_vector<double>(fresh, old, ub, lb, fill.value_or(0.0), "(Re)Allocation of real vector failed!");
  return fresh;
}

LogVector alloc_lv(LogVector& old, std::optional<int> ub, std::optional<int> lb, std::optional<bool> fill) {
  TraceScope trace("ALLOC_LV");
  LogVector fresh;
  realloc_vector<bool>(fresh, old, ub, lb, fill.value_or(false), "(Re)Allocation of logical vector failed!");
  return fresh;
}

ComplexVector alloc_cv(ComplexVector& old, std::optional<int> ub, std::optional<int> lb,
                       std::optional<std::complex<double>> fill) {
  TraceScope trace("ALLOC_CV");
  ComplexVector fresh;
  realloc_vector<std::complex<double>>(fresh, old, ub, lb, fill.value_or(std::complex<double>{}),
                                       "(Re)Allocation of complex vector failed!");
  return fresh;
}

CharArray alloc_ca(CharArray& old, std::optional<int> ub, std::optional<int> lb,
                   std::optional<std::string_view> fill) {
  TraceScope trace("ALLOC_CA");
  // The element length stays that of the old array; the fill is cut or blank-padded to it.
  CharArray fresh(old.length);
  // The fill is built before the call, while the old array still has its length.
  realloc_vector<std::string>(fresh, old, ub, lb, pad_to(fill.value_or(""), old.length),
                              "(Re)Allocation of character array failed!");
  return fresh;
}

IntMatrix alloc_im(IntMatrix& old, const MatrixBounds& b, std::optional<int> fill) {
  TraceScope trace("ALLOC_IM");
  return realloc_matrix<int>(old, b, fill.value_or(0), "(Re)Allocation of integer matrix failed!");
}

RealMatrix alloc_rm(RealMatrix& old, const MatrixBounds& b, std::optional<double> fill) {
  TraceScope trace("ALLOC_RM");
  return realloc_matrix<double>(old, b, fill.value_or(0.0), "(Re)Allocation of real matrix failed!");
}

LogMatrix alloc_lm(LogMatrix& old, const MatrixBounds& b, std::optional<bool> fill) {
  TraceScope trace("ALLOC_LM");
  return realloc_matrix<bool>(old, b, fill.value_or(false), "(Re)Allocation of logical matrix failed!");
}

ComplexMatrix alloc_cm(ComplexMatrix& old, const MatrixBounds& b, std::optional<std::complex<double>> fill) {
  TraceScope trace("ALLOC_CM");
  return realloc_matrix<std::complex<double>>(old, b, fill.value_or(std::complex<double>{}),
                                              "(Re)Allocation of complex matrix failed!");
}

}  // namespace qvutil
