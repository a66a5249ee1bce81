// The allocation guard: while a package has a document or run open, an allocation that fails
// and that no caller handles ends the process through the fatal path, so that the documents
// are ended and the status is 3, not an abort that cuts the page.
//
// Routines that handle a failed allocation themselves (the growable arrays, the stores, the
// reader) catch std::bad_alloc and keep their own messages; the guard acts only when the
// exception finds no handler. A block of memory kept aside is given back at the failure, so
// that the messages and the ends of the documents still have room.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "qvutil/detail/state.hpp"
#include "qvutil/detail/units.hpp"
#include "qvutil/qvutil.hpp"

namespace qvutil::detail {
namespace {

// Room for a fatal message and the ends of the open documents (a few lines each).
constexpr std::size_t reserve_size = std::size_t{4} << 20;

void take_reserve() {
  auto& st = state();
  if (st.reserve) return;
  st.reserve = std::malloc(reserve_size);
  // Touched, so that the pages are there when they are needed, also with overcommit.
  if (st.reserve) std::memset(st.reserve, 0, reserve_size);
}

void give_back_reserve() {
  auto& st = state();
  std::free(st.reserve);
  st.reserve = nullptr;
}

// operator new calls this when memory runs out: a handler of the host comes first (it may
// free memory of its own); else the reserve is given back and the failure thrown, as it would
// be without a handler.
void on_new_failure() {
  if (auto host = state().host_new_handler) {
    host();
    return;
  }
  give_back_reserve();
  throw std::bad_alloc();
}

bool is_allocation_failure(const std::exception_ptr& e) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::length_error&) {
    return true;
  } catch (...) {
  }
  return false;
}

// An exception that no handler took ends the process here, before anything is unwound.
[[noreturn]] void on_terminate() {
  if (is_allocation_failure(std::current_exception())) {
    give_back_reserve();
    rc = 5014;
    msg(3, "(Re)Allocation of memory failed!");
    // Reached only when the failure came while a fatal message was ending the process.
    flush_units();
    std::_Exit(3);
  }
  if (auto host = state().host_terminate) host();
  std::abort();
}

}  // namespace

void guard_allocations() {
  auto& st = state();
  take_reserve();  // again, after a failure that a caller handled
  if (st.guarding) return;
  st.guarding = true;
  st.host_new_handler = std::set_new_handler(on_new_failure);
  st.host_terminate = std::set_terminate(on_terminate);
}

void end_allocation_guard() {
  auto& st = state();
  if (!st.guarding) return;
  st.guarding = false;
  // A handler that the host set meanwhile stays.
  if (std::get_new_handler() == on_new_failure) std::set_new_handler(st.host_new_handler);
  if (std::get_terminate() == on_terminate) std::set_terminate(st.host_terminate);
  st.host_new_handler = nullptr;
  st.host_terminate = nullptr;
  give_back_reserve();
}

}  // namespace qvutil::detail
