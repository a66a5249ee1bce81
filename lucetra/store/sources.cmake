target_sources(lucetra PRIVATE
  store/units.cpp
  store/bindings.cpp
  store/frame_surfaces.cpp
  store/messages.cpp
  store/records.cpp
  store/run.cpp
  store/run_end.cpp
  store/state.cpp
  store/stores.cpp
  store/queries.cpp
)
