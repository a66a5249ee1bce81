# The exporters' sources.
target_sources(lucetra PRIVATE
  export/generated_file.cpp
  export/finesse.cpp
  export/finesse_walk.cpp
  export/finesse_run.cpp
  export/vorquel.cpp
  export/vorquel_walk.cpp
  export/detail/vq_lines.cpp
  export/detail/kat_cavities.cpp
  export/detail/kat_lines.cpp
  export/detail/spawn.cpp
)
