#include "qvplot/detail/state.hpp"

namespace qvplot::detail {

State& state() {
  static State* s = new State();  // never destroyed: no destructor runs after a fatal exit
  return *s;
}

}  // namespace qvplot::detail
