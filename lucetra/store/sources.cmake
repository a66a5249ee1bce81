target_sources(lucetra PRIVATE
  store/version.cpp
)
