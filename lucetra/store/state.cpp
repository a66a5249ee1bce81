// The library's one state object and the public views into it.
#include "lucetra/detail/state.hpp"

namespace lucetra {

const RecordView<lens>& lenses = detail::store_state().lenses;
const RecordView<cavity_data>& cavities = detail::store_state().cavities;

}  // namespace lucetra
