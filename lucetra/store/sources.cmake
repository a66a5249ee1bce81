target_sources(lucetra PRIVATE
  store/units.cpp
  store/bindings.cpp
  store/frame_surfaces.cpp
  store/media.cpp
  store/messages.cpp
  store/records.cpp
  store/state.cpp
  store/stores.cpp
  store/queries.cpp
)
