# The component-data reader's sources.
target_sources(lucetra PRIVATE
  reader/detail/location.cpp
  reader/detail/expression.cpp
  reader/detail/line.cpp
  reader/detail/values.cpp
  reader/detail/opening.cpp
  reader/detail/beam.cpp
  reader/detail/sources.cpp
)
target_sources(lucetra PRIVATE
  reader/surface_geometry.cpp
  reader/surfaces.cpp
  reader/coco.cpp
)
