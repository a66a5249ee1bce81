// Layout state part of the exporters; they add their members here.
#pragma once

namespace lucetra::detail {

struct ExportState {};

}  // namespace lucetra::detail
