// The library's one state object and the public views into it.
#include "lucetra/detail/state.hpp"

namespace lucetra {
namespace detail {

State& state() {
  static State* s = new State();  // never destroyed: no destructor runs after a fatal exit
  return *s;
}

}  // namespace detail

const RecordView<lens>& lenses = detail::store_state().lenses;
const RecordView<cavity_data>& cavities = detail::store_state().cavities;

}  // namespace lucetra
