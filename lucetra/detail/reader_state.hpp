// Layout state part of the component-data reader; the reader adds its members here.
#pragma once

namespace lucetra::detail {

struct ReaderState {};

}  // namespace lucetra::detail
